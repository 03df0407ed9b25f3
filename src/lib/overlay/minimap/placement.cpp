// Where the mini map goes: at its layout slot, else centred on its monitor.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/minimap.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/window_monitor.hpp"

namespace vdr::overlay {

namespace {

constexpr double kBaseSide = 380.0;

// The corner that centres a side of `side` physical pixels on the monitor, kept at
// its top-left corner when the map is larger than the monitor.
std::int32_t centred(std::int32_t origin, std::uint32_t length, std::int32_t side) {
    const std::int64_t offset = std::max<std::int64_t>((std::int64_t{length} - side) / 2, 0);
    return saturate_i32(std::int64_t{origin} + offset);
}

// The physical square: at the slot (no margin) while one is in force, else
// centred on the window's monitor; none without a monitor.
std::optional<native::Rect> map_rect(const platform::Window& map, double side) {
    if (const auto slot = layout_slot_for(kMiniMapWindow.layout_kind)) {
        const ScreenModel screen = read_screen_model();
        const std::int32_t length = physical_length(side, screen.factor);
        const Corner corner = slot_corner(*slot, screen, length, length);
        return native::Rect{corner.x, corner.y, length, length};
    }
    const auto monitor = window_monitor_rect(map);
    if (!monitor) return std::nullopt;
    const std::int32_t length = physical_length(side, monitor->scale);
    return native::Rect{centred(monitor->x, monitor->width, length), centred(monitor->y, monitor->height, length),
                        length, length};
}

}  // namespace

double map_side(double scale) { return kBaseSide * clamp_scale(scale); }

double current_map_scale() { return MapScale.read(1.0); }

void place_map_again(platform::App& app) {
    if (!MAP_VISIBLE.load()) return;
    if (auto map = platform::get_window(app, kMiniMapWindow.label)) {
        place_map_window(*map, current_map_scale());
        platform::window_show(*map);
    }
}

void place_map_window(const platform::Window& map, double scale) {
    const double side = map_side(scale);
    const auto rect = map_rect(map, side);
    platform::window_set_size(map, side, side);
    if (!rect) return;
    platform::window_set_position(map, rect->x, rect->y);
    (void)native_place_window(kMiniMapWindow.title, *rect);
    (void)native_make_noactivate(kMiniMapWindow.title);
}

}  // namespace vdr::overlay
