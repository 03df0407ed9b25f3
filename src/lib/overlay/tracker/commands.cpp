// The tracker's publish: a visible status is forwarded with the tracked cards and
// shown 40 ms later; a hidden one hides the window (never closes it) at once.
#include <array>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/script_files.hpp"
#include "lib/overlay/status_fields.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracked_cards.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

constexpr double kDefaultOpacity = 92;

// The status the page gets: the list as it is now, not when the task runs, and
// a numeric opacity.
Json forwarded_status(const Json& status) {
    Json forwarded = status;
    double opacity = kDefaultOpacity;
    if (auto it = status.find("opacity"); it != status.end() && it->is_number()) opacity = it->get<double>();
    forwarded["cardsJson"] = crafting_tracked_json();
    forwarded["opacity"] = opacity;
    return forwarded;
}

platform::WindowOptions tracker_window_options(App& app) {
    platform::WindowOptions o = transparent_overlay_options(app, kTrackerWindow);
    o.inner_size = std::array<double, 2>{kTrackerWidth, kTrackerHeight};
    o.resizable = true;
    // It takes the mouse for its cards; a click where it draws nothing is the game's.
    o.clicks_where_drawn = true;
    o.on_page_load = replay_published_state_on_load(kTrackerWindow);
    return o;
}

void after_tracker_placed(const platform::Window& tracker, const Json&) {
    platform::window_set_ignore_cursor_events(tracker, false);
    static const std::string frame_on = fill_script(script_files::kTrackerFrameOn, {});
    platform::eval_in_window(tracker, frame_on);
}

}  // namespace

const OverlayShow kTrackerShow{
    .build = {.options = tracker_window_options,
              .built_log = "create crafting tracked: window built ok",
              .failed_log = "create crafting tracked: FAILED",
              .click_through = [] { return false; }},
    .missing_log = "crafting_tracked_publish: missing after wait",
    .rect = tracker_rect_of,
    .noactivate_after_place = true,
    .settle = kSettleSchedule,
    .placing_wanted = [] { return CRAFTING_TRACKED_VISIBLE.load(); },
    .after_place = after_tracker_placed,
};


Status vdr_crafting_tracked_publish(App& app, const Json& status) {
    store_layout_slot(kTrackerWindow.layout_kind, status);
    const bool visible = status_is_visible(status);
    CRAFTING_TRACKED_VISIBLE.store(visible);
    if (!visible) {
        // The page keeps its last status; the next visible publish brings it back.
        if (auto tracker = hide_overlay(app, kTrackerWindow)) platform::window_set_ignore_cursor_events(*tracker, true);
        return ok_status();
    }
    show_deferred(app, kTrackerWindow, [forwarded = forwarded_status(status)](App& a) {
        show_overlay(a, kTrackerWindow, kTrackerShow, forwarded);
    });
    return ok_status();
}

}  // namespace vdr::overlay
