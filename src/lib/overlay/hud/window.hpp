#pragma once
// The Ops HUD window: the transparent main overlay.
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

// HUD_VISIBLE, HUD_FORCE_LATCH, HUD_INTERACTIVE, HUD_TEXT_INPUT,
// HUD_CREATE_IN_FLIGHT, HudPlacement and LastHudRect back at their start values.
void reset_hud_state();

inline constexpr OverlayWindow kOpsHudWindow{
    "vdr-ops-hud", "Ops HUD", "ops-hud.html", "vdr-ops-hud", "__vdrOpsHudLast", "__vdrApplyOpsHud",
    &HUD_GENERATION, reset_hud_state};

}  // namespace vdr::overlay
