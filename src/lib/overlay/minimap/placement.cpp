// Where the mini map goes: at its layout slot, else centred on its monitor.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/minimap.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_rect.hpp"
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

// The side of `side` logical pixels at the factor, cut to the shorter side of the
// room where it would not fit: the map stays a square.
FittedSize fitted_square(double side, double factor, std::int32_t room_width, std::int32_t room_height) {
    const std::int32_t room = std::min(room_width, room_height);
    return fit_to_room(side, side, factor, room, room);
}

// The map's logical side and its physical square: at the slot (no margin) while
// one is in force, else centred on the window's monitor; no square without a
// monitor.
struct MapPlace {
    double logical_side = 0;
    std::optional<native::Rect> rect;
};

MapPlace map_place(const platform::Window& map, double side) {
    if (const auto slot = layout_slot_for(kMiniMapWindow.layout_kind)) {
        const ScreenModel screen = read_screen_model();
        const FittedSize size = fitted_square(side, screen.factor, screen.width, screen.height);
        const Corner corner = slot_corner(*slot, screen, size.width, size.height);
        return {size.logical_width, native::Rect{corner.x, corner.y, size.width, size.height}};
    }
    const auto monitor = window_monitor_rect(map);
    if (!monitor) return {side, std::nullopt};
    const FittedSize size =
        fitted_square(side, monitor->scale, saturate_i32(monitor->width), saturate_i32(monitor->height));
    const std::int32_t length = size.width;
    return {size.logical_width, native::Rect{centred(monitor->x, monitor->width, length),
                                             centred(monitor->y, monitor->height, length), length, length}};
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
    const MapPlace place = map_place(map, map_side(scale));
    platform::window_set_size(map, place.logical_side, place.logical_side);
    if (!place.rect) return;
    const native::Rect& rect = *place.rect;
    platform::window_set_position(map, rect.x, rect.y);
    (void)native_place_window(kMiniMapWindow.title, rect);
    (void)native_make_noactivate(kMiniMapWindow.title);
}

}  // namespace vdr::overlay
