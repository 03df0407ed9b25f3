#pragma once
// The AFK banner window: the band (or, in the subtle style, the whole screen)
// that tells the player over the game that the control panel's AFK loop runs.
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

inline RequestGeneration AFK_BANNER_GENERATION;

inline constexpr OverlayWindow kAfkBannerWindow{
    .label = "vdr-afk-banner",            // the grant's label
    .title = "AFK",                       // for the native placement
    .page = "afk-banner.html",            // the band
    .event = "vdr-afk-banner",            // its status
    .last = "__vdrAfkBannerLast",         // replayed on every finished load
    .apply = "__vdrApplyAfkBanner",       // called by the publish and replay scripts
    .generation = &AFK_BANNER_GENERATION, // bumped by every hide and the exit's switch-off
    // no flags or records of its own, and no layout slot
};

}  // namespace vdr::overlay
