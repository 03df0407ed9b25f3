// The mini map's commands and its open task: the window is built on the first
// open and reused by every later one; a close hides it and voids what earlier
// opens still have pending.
#include <optional>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/minimap/minimap.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/opacity.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

void log(const std::string& line) { platform::append_debug_log(line); }

constexpr double kDefaultOpacity = 92.0;

// What the native side takes of a status; the rest goes to the page untouched.
struct MapStatusFields {
    std::optional<bool> visible;
    double scale = 1.0;
    double opacity = kDefaultOpacity;
};

std::optional<double> number_member(const Json& status, const char* key) {
    auto it = status.find(key);
    if (it == status.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

MapStatusFields read_map_status(const Json& status) {
    MapStatusFields f;
    if (!status.is_object()) return f;
    if (auto it = status.find("visible"); it != status.end() && it->is_boolean()) f.visible = it->get<bool>();
    f.scale = number_member(status, "scale").value_or(1.0);
    f.opacity = number_member(status, "opacity").value_or(kDefaultOpacity);
    return f;
}

// Built at its size; the show places it. A native placement of a window the
// toolkit has never shown would map it behind the toolkit's back, and the window
// manager would then miss its skip-taskbar state.
platform::WindowOptions map_window_options(App& app) {
    const double side = map_side(current_map_scale());
    platform::WindowOptions o = transparent_overlay_options(app, kMiniMapWindow);
    o.inner_size = std::array<double, 2>{side, side};
    o.resizable = false;
    return o;
}

// Faded, taking the mouse but never the keyboard focus, once placed.
void after_map_placed(const platform::Window& map, const Json& status) {
    platform::eval_in_window(map, opacity_script(read_map_status(status).opacity));
    platform::window_set_ignore_cursor_events(map, false);
    (void)native_show_window(map);
    (void)native_make_noactivate(kMiniMapWindow.title);
}

// The toolkit shows the map before the native placement, for the same reason as
// at its build.
const OverlayShow kMapShow{
    .build = {.options = map_window_options,
              .built_log = "create map: window built ok",
              .failed_log = "create map: FAILED",
              .click_through = [] { return false; }},
    .missing_log = "map_open: missing after wait",
    .place = [](const platform::Window& map) { place_map_window(map, current_map_scale()); },
    .after_place = after_map_placed,
};

}  // namespace

void hide_map_window(App& app) {
    if (auto map = hide_overlay(app, kMiniMapWindow)) platform::window_set_ignore_cursor_events(*map, true);
}

Status vdr_map_open(App& app, const Json& status) {
    log("map_open: deferred");
    store_layout_slot(kMiniMapWindow.layout_kind, status);
    const MapStatusFields f = read_map_status(status);
    if (f.visible) MAP_VISIBLE.store(*f.visible);
    MapScale.write([&](double& v) { v = clamp_scale(f.scale); });
    if (f.visible == std::optional<bool>(false)) return vdr_map_close(app);
    // The show waits 40 ms; a close meanwhile voids it through the window's generation,
    // also while a failed build is still being waited for.
    show_deferred(app, kMiniMapWindow, [status](App& a) { show_overlay(a, kMiniMapWindow, kMapShow, status); });
    return ok_status();
}

Status vdr_map_close(App& app) {
    MAP_VISIBLE.store(false);
    hide_map_window(app);
    return ok_status();
}

}  // namespace vdr::overlay
