#pragma once
// An overlay's rectangle: its logical size for the windowing layer, its physical
// size at the screen's DPI factor, and its corner at the overlay kind's layout
// slot when one is in force, else at its anchor. Whatever size a setting asks
// for, the window fits the screen it is on: a side longer than the screen is cut
// to it, and the page scrolls inside.
#include <cstdint>
#include <string_view>

#include "lib/overlay/screen_model.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

struct OverlayRect {
    double logical_width = 0;   // for the windowing layer
    double logical_height = 0;
    std::int32_t x = 0;         // physical pixels, for the native helpers
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    native::Rect physical() const { return native::Rect{x, y, width, height}; }
};

// A window's size in logical and physical pixels.
struct FittedSize {
    double logical_width = 0;
    double logical_height = 0;
    std::int32_t width = 0;   // round(logical x factor)
    std::int32_t height = 0;
};

// The logical size at the factor, each side cut to the room (physical pixels)
// where it would cover more; a side that fits keeps its size.
FittedSize fit_to_room(double logical_width, double logical_height, double factor, std::int32_t room_width,
                       std::int32_t room_height);

// `slot_kind` is the layout editor's name of the overlay ("hud", "tracker", ...).
// The size is fitted to the screen first.
OverlayRect place_overlay_rect(std::string_view slot_kind, std::string_view anchor, double logical_width,
                               double logical_height, const ScreenModel& screen);

}  // namespace vdr::overlay
