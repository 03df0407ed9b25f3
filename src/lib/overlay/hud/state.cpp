/*
 * Restarts the HUD's state without touching its window or HUD_GENERATION.
 */
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/hud/test_hooks.hpp"
#include "lib/overlay/hud/window.hpp"

namespace vdr::overlay {

void reset_hud_state() {
    for (auto* flag : {&HUD_VISIBLE, &HUD_FORCE_LATCH, &HUD_INTERACTIVE, &HUD_TEXT_INPUT, &HUD_CREATE_IN_FLIGHT})
        flag->store(false);
    HudPlacement.write([](HudPlacementValue& v) { v = HudPlacementValue{}; });
    // With no last rectangle, the next show counts as changed and sizes the window again.
    LastHudRect.write([](std::optional<native::Rect>& v) { v.reset(); });
    test_hooks::before_hud_build_claim = nullptr;
}

}  // namespace vdr::overlay
