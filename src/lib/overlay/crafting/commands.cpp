// The recipe window's life: the deferred open, the build on first use, and the
// close that hides it (its placement is in placement.cpp). The window is never destroyed, so the
// page keeps its search, filters and page between openings.
#include <string>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/opacity.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

void log(const char* line) { platform::append_debug_log(line); }

constexpr platform::Rgba kBackground{10, 10, 10, 255};

platform::WindowOptions crafting_window_options(platform::App& app) {
    platform::WindowOptions o = overlay_builder_options(app, kCraftingWindow);
    const ScreenModel screen = read_screen_model();
    const FittedSize size = crafting_window_size(screen.factor, screen.width, screen.height);
    o.inner_size = std::array<double, 2>{size.logical_width, size.logical_height};
    o.resizable = true;
    o.transparent = false;
    o.background = kBackground;
    o.on_page_load = replay_published_state_on_load(kCraftingWindow);
    return o;
}

const OverlayBuild kCraftingBuild{
    .options = crafting_window_options,
    .built_log = "create crafting: window built ok",
    .failed_log = "create crafting: FAILED",
    .click_through = [] { return false; },
};

void after_crafting_window_placed(const platform::Window& w, const platform::Json&) {
    platform::window_set_ignore_cursor_events(w, false);
    (void)native_show_window(w);
    let_crafting_window_take_keyboard_on_click();
}

// Shown by the toolkit before any native placement: a native placement maps a
// hidden window itself, and the toolkit's hints (no taskbar entry) never reach a
// window it did not map. The window manager places a window of its own choosing
// when it maps it, so the placement is repeated once the window is up.
const OverlayShow kCraftingShow{
    .build = kCraftingBuild,
    .missing_log = "crafting_open: missing after wait",
    .place = place_crafting_window,
    .settle = kSettleSchedule,
    .before_show =
        [](const platform::Window& w, const platform::Json& status) {
            if (auto opacity = read_crafting_status(status).opacity) platform::eval_in_window(w, opacity_script(*opacity));
        },
    .after_place = after_crafting_window_placed,
};

}  // namespace

bool create_crafting_window(platform::App& app) { return build_overlay_once(app, kCraftingWindow, kCraftingBuild); }

Status vdr_crafting_open(App& app, const Json& status) {
    log("crafting_open: deferred");
    store_layout_slot(kCraftingWindow.layout_kind, status);
    // Stored before the show is scheduled, so the show places with it.
    if (auto p = read_crafting_status(status).position) (void)vdr_crafting_place_config(p->custom, p->x, p->y);
    show_deferred(app, kCraftingWindow,
                  [status](platform::App& a) { show_overlay(a, kCraftingWindow, kCraftingShow, status); });
    return ok_status();
}

Status vdr_crafting_close(App& app) {
    if (auto w = hide_overlay(app, kCraftingWindow)) platform::window_set_ignore_cursor_events(*w, true);
    return ok_status();
}

}  // namespace vdr::overlay
