// The recipe window's life: the deferred open, the build on first use, the
// placement, and the close that hides it. The window is never destroyed, so the
// page keeps its search, filters and page between openings.
#include <charconv>
#include <chrono>
#include <string>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/shell/debug_log.hpp"

namespace vdr::overlay {

namespace {

using namespace std::chrono_literals;

void log(const char* line) { shell::append_debug_log(line); }

constexpr platform::Rgba kBackground{10, 10, 10, 255};

// The shortest decimal that reads back as the same double, never with an
// exponent: "0.92", "0.4", "1".
std::string shortest_decimal(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("1");
}

// Only the document element: fading the body as well would multiply the two.
std::string opacity_script(double opacity) {
    const double o = std::min(std::max(opacity / 100.0, 0.4), 1.0);
    return "(function(){var r=document.documentElement;if(r)r.style.opacity='" + shortest_decimal(o) + "';})();";
}

void show_recipe_window(platform::App& app, const platform::Window& w, const platform::Json& status) {
    publish_to_overlay(app, w, kRecipeWindow, status);
    platform::window_set_always_on_top(w, true);
    platform::window_unminimize(w);
    if (auto opacity = read_crafting_status(status).opacity) platform::eval_in_window(w, opacity_script(*opacity));
    // Shown by the toolkit before any native placement: a native placement maps a
    // hidden window itself, and the toolkit's hints (no taskbar entry) never reach
    // a window it did not map.
    platform::window_show(w);
    place_crafting_window(w);
    platform::window_set_ignore_cursor_events(w, false);
    (void)native_show_window(w);
    let_recipe_window_take_keyboard_on_click();
    // The window manager places a window of its own choosing when it maps it, so
    // the placement is repeated once the window is up.
    after_show_at(app, kRecipeWindow, {40ms, 120ms, 280ms}, [] { return true; }, [](platform::App& a) {
        if (auto shown = platform::get_window(a, kRecipeWindow.label)) place_crafting_window(*shown);
    });
}

void crafting_open_task(platform::App& app, const platform::Json& status) {
    (void)create_crafting_window(app);
    when_window_exists(
        app, kRecipeWindow,
        [status, shown = still_shown_since(CRAFTING_GENERATION)](platform::App& a, const platform::Window& w) {
            if (shown()) show_recipe_window(a, w, status);
        },
        [](platform::App&) { log("crafting_open: missing after wait"); });
}

platform::WindowOptions recipe_window_options(platform::App& app) {
    platform::WindowOptions o = overlay_builder_options(app, kRecipeWindow);
    o.inner_size = std::array<double, 2>{kRecipeWindowWidth, kRecipeWindowHeight};
    o.resizable = true;
    o.transparent = false;
    o.background = kBackground;
    o.on_page_load = replay_published_state_on_load(kRecipeWindow);
    return o;
}

}  // namespace

bool create_crafting_window(platform::App& app) {
    if (platform::get_window(app, kRecipeWindow.label)) return false;
    auto built = platform::build_window(app, recipe_window_options(app));
    if (!built) {
        log("create crafting: FAILED");
        return false;
    }
    log("create crafting: window built ok");
    platform::window_set_ignore_cursor_events(built.value(), false);
    return true;
}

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
    show_deferred(app, kRecipeWindow, [status](platform::App& a) { crafting_open_task(a, status); });
    return ok_status();
}

Status vdr_crafting_close(App& app) {
    if (auto w = hide_overlay(app, kRecipeWindow)) platform::window_set_ignore_cursor_events(*w, true);
    return ok_status();
}

}  // namespace vdr::overlay
