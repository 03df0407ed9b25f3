#pragma once
// The Ops HUD window: the transparent main overlay.
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

// HUD_VISIBLE, HUD_FORCE_LATCH, HUD_INTERACTIVE, HUD_TEXT_INPUT,
// HUD_CREATE_IN_FLIGHT, HudPlacement and LastHudRect back at their start values.
void reset_hud_state();
// Shows and places the HUD again with its stored placement while it is wanted.
void place_hud_again(platform::App& app);

inline constexpr OverlayWindow kOpsHudWindow{
    .label = "vdr-ops-hud",           // also the event's name
    .title = "Ops HUD",               // the title the native sweeps look for
    .page = "ops-hud.html",           // checked on every load (hud/page.cpp)
    .event = "vdr-ops-hud",           // the status, and the lock's changes
    .last = "__vdrOpsHudLast",        // read back by the ready script too
    .apply = "__vdrApplyOpsHud",      // called by the publish and ready scripts
    .generation = &HUD_GENERATION,    // bumped by every teardown
    .reset = reset_hud_state,         // the flags and records above
    .layout_kind = "hud",             // its slot replaces the anchor
    .place_again = place_hud_again,   // only while HUD_VISIBLE
    .holds_keyboard = [] { return HUD_TEXT_INPUT.load(); },  // its reply box
    .stands_for_untitled = true,
};

}  // namespace vdr::overlay
