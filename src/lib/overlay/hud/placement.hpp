#pragma once
// The Ops HUD's placement values and its rectangle.
#include <string_view>

#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/screen_model.hpp"

namespace vdr::overlay {

using HudRect = OverlayRect;

// A copy of HudPlacement; its initial value while the record is poisoned.
HudPlacementValue hud_placement();
void store_hud_placement(std::string_view anchor, bool compact, double scale);

// Full 600 x 740 or compact 520 x 128 logical pixels times the clamped scale, at
// the "hud" slot when one is in force, else at the anchor.
HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale, const ScreenModel& screen);
HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale);

}  // namespace vdr::overlay
