// The recipe window's life: the deferred open, the build on first use, the
// placement, and the close that hides it. The window is never destroyed, so the
// page keeps its search, filters and page between openings.
#include <string>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/opacity.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/screen_model.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

void log(const char* line) { platform::append_debug_log(line); }

constexpr platform::Rgba kBackground{10, 10, 10, 255};

platform::WindowOptions recipe_window_options(platform::App& app) {
    platform::WindowOptions o = overlay_builder_options(app, kRecipeWindow);
    o.inner_size = std::array<double, 2>{kRecipeWindowWidth, kRecipeWindowHeight};
    o.resizable = true;
    o.transparent = false;
    o.background = kBackground;
    o.on_page_load = replay_published_state_on_load(kRecipeWindow);
    return o;
}

const OverlayBuild kRecipeBuild{
    .options = recipe_window_options,
    .built_log = "create crafting: window built ok",
    .failed_log = "create crafting: FAILED",
    .click_through = [] { return false; },
};

void after_recipe_window_placed(const platform::Window& w, const platform::Json&) {
    platform::window_set_ignore_cursor_events(w, false);
    (void)native_show_window(w);
    let_recipe_window_take_keyboard_on_click();
}

// Shown by the toolkit before any native placement: a native placement maps a
// hidden window itself, and the toolkit's hints (no taskbar entry) never reach a
// window it did not map. The window manager places a window of its own choosing
// when it maps it, so the placement is repeated once the window is up.
const OverlayShow kRecipeShow{
    .build = kRecipeBuild,
    .missing_log = "crafting_open: missing after wait",
    .place = place_crafting_window,
    .settle = kSettleSchedule,
    .before_show =
        [](const platform::Window& w, const platform::Json& status) {
            if (auto opacity = read_crafting_status(status).opacity) platform::eval_in_window(w, opacity_script(*opacity));
        },
    .after_place = after_recipe_window_placed,
};

}  // namespace

bool create_crafting_window(platform::App& app) { return build_overlay_once(app, kRecipeWindow, kRecipeBuild); }

void place_crafting_window(const platform::Window& window) {
    platform::window_set_size(window, kRecipeWindowWidth, kRecipeWindowHeight);
    const ScreenModel screen = read_screen_model();
    const std::int32_t w = physical_length(kRecipeWindowWidth, screen.factor);
    const std::int32_t h = physical_length(kRecipeWindowHeight, screen.factor);
    Corner at;
    if (auto slot = layout_slot_for(kRecipeWindow.layout_kind)) {
        // The slot's place becomes the custom position, so it outlasts layout mode.
        at = slot_corner(*slot, screen, w, h);
        (void)vdr_crafting_place_config(true, at.x, at.y);
    } else {
        at = crafting_window_position(screen.origin_x, screen.origin_y, screen.width, screen.height, w, h);
    }
    (void)native_place_window(kRecipeWindow.title, native::Rect{at.x, at.y, w, h});
    let_recipe_window_take_keyboard_on_click();
}

// The recipe window has no wanted flag: only one on screen now moves, so a hidden
// one is never brought up by a layout change.
void place_recipe_window_again(platform::App& app) {
    if (auto recipe = platform::get_window(app, kRecipeWindow.label)) {
        const auto visible = platform::window_is_visible(*recipe);
        if (visible && visible.value()) place_crafting_window(*recipe);
    }
}

Status vdr_crafting_open(App& app, const Json& status) {
    log("crafting_open: deferred");
    store_layout_slot(kRecipeWindow.layout_kind, status);
    // Stored before the show is scheduled, so the show places with it.
    if (auto p = read_crafting_status(status).position) (void)vdr_crafting_place_config(p->custom, p->x, p->y);
    show_deferred(app, kRecipeWindow,
                  [status](platform::App& a) { show_overlay(a, kRecipeWindow, kRecipeShow, status); });
    return ok_status();
}

Status vdr_crafting_close(App& app) {
    if (auto w = hide_overlay(app, kRecipeWindow)) platform::window_set_ignore_cursor_events(*w, true);
    return ok_status();
}

}  // namespace vdr::overlay
