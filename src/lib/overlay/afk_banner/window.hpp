#pragma once
// The AFK banner window: the band (or, in the subtle style, the whole screen)
// that tells the player over the game that the control panel's AFK loop runs.
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration AFK_BANNER_GENERATION;

inline constexpr OverlayWindow kAfkBannerWindow{
    "vdr-afk-banner", "AFK", "afk-banner.html", "vdr-afk-banner", "__vdrAfkBannerLast", "__vdrApplyAfkBanner",
    &AFK_BANNER_GENERATION, [] {}};

}  // namespace vdr::overlay
