#pragma once
// The Ops HUD's placement values and its rectangle.
#include <cstdint>
#include <string_view>

#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

struct HudRect {
    double logical_width = 0;   // for the windowing layer
    double logical_height = 0;
    std::int32_t x = 0;         // physical pixels, for the native helpers
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    native::Rect physical() const { return native::Rect{x, y, width, height}; }
};

// A copy of HudPlacement; its initial value while the record is poisoned.
HudPlacementValue hud_placement();
void store_hud_placement(std::string_view anchor, bool compact, double scale);

// Full 600 x 740 or compact 520 x 128 logical pixels times the clamped scale, at
// the "hud" slot when one is in force, else at the anchor.
HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale, const ScreenModel& screen);
HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale);

}  // namespace vdr::overlay
