// The tracker's publish: a visible status is forwarded with the tracked cards and
// shown 40 ms later; a hidden one hides the window (never closes it) at once.
#include <array>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracked_cards.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "lib/shell/debug_log.hpp"

namespace vdr::overlay {

namespace {

constexpr const char* kDefaultAnchor = "right-middle";
constexpr double kDefaultOpacity = 92;
constexpr const char* kShellOnScript =
    "(function(){var s=document.getElementById('shell');if(s){s.style.display='flex';s.classList.add('on');}})();";

void log(const std::string& line) { shell::append_debug_log(line); }

// What the task takes: the forwarded status and the placement read from it.
struct TrackerPublishJob {
    Json status;
    std::string anchor;
    double scale = 1.0;
};

TrackerPublishJob read_publish_job(const Json& status) {
    TrackerPublishJob job{status, kDefaultAnchor, 1.0};
    if (auto it = status.find("position"); it != status.end() && it->is_string()) job.anchor = it->get<std::string>();
    if (auto it = status.find("scale"); it != status.end() && it->is_number()) job.scale = it->get<double>();
    double opacity = kDefaultOpacity;
    if (auto it = status.find("opacity"); it != status.end() && it->is_number()) opacity = it->get<double>();
    // The list as it is now, not when the task runs.
    job.status["cardsJson"] = crafting_tracked_json();
    job.status["opacity"] = opacity;
    return job;
}

platform::WindowOptions tracker_window_options(App& app) {
    platform::WindowOptions o = overlay_builder_options(app, kTrackerWindow);
    o.inner_size = std::array<double, 2>{340.0, 560.0};
    o.resizable = true;
    o.transparent = true;
    o.background = platform::Rgba{0, 0, 0, 0};
    o.on_page_load = replay_published_state_on_load(kTrackerWindow);
    return o;
}

void hand_over(App& app, const platform::Window& tracker, const TrackerPublishJob& job) {
    publish_to_overlay(app, tracker, kTrackerWindow, job.status);
    place_crafting_tracked_window(tracker, job.anchor, job.scale);
    platform::window_set_ignore_cursor_events(tracker, false);
    platform::eval_in_window(tracker, kShellOnScript);
}

void crafting_tracked_publish_task(App& app, const TrackerPublishJob& job) {
    build_overlay_once(app, kTrackerWindow, tracker_window_options, "create crafting tracked", false);
    // A hide while the window is awaited wins as well.
    when_window_exists(
        app, kTrackerWindow,
        [job, shown = still_shown_since(*kTrackerWindow.generation)](App& a, const platform::Window& tracker) {
            if (shown()) hand_over(a, tracker, job);
        },
        [](App&) { log("crafting_tracked_publish: missing after wait"); });
}

}  // namespace

Status vdr_crafting_tracked_publish(App& app, const Json& status) {
    store_layout_slot(kTrackerWindow.layout_kind, status);
    const bool visible = status_is_visible(status);
    CRAFTING_TRACKED_VISIBLE.store(visible);
    if (!visible) {
        // The page keeps its last status; the next visible publish brings it back.
        if (auto tracker = hide_overlay(app, kTrackerWindow)) platform::window_set_ignore_cursor_events(*tracker, true);
        return ok_status();
    }
    show_deferred(app, kTrackerWindow,
                  [job = read_publish_job(status)](App& a) { crafting_tracked_publish_task(a, job); });
    return ok_status();
}

}  // namespace vdr::overlay
