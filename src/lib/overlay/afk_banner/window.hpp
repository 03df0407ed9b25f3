#pragma once
// The AFK banner window (its show is not built yet; the hide at exit is).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration AFK_BANNER_GENERATION;

inline constexpr OverlayWindow kAfkBannerWindow{
    "vdr-afk-banner", "AFK", "afk-banner.html", "vdr-afk-banner", "__vdrAfkBannerLast", "__vdrApplyAfkBanner",
    &AFK_BANNER_GENERATION, [] {}};

}  // namespace vdr::overlay
