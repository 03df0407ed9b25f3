#pragma once
// The mini map window: a square, transparent overlay that takes the mouse while
// shown. It is built on first use and afterwards only hidden and shown again.
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration MAP_GENERATION;

inline constexpr OverlayWindow kMiniMapWindow{
    "vdr-ops-map", "Ops Map", "map.html", "vdr-map", "__vdrOpsMapLast", "__vdrApplyOpsMap", &MAP_GENERATION,
    [] {
        MAP_VISIBLE.store(false);
        MapScale.write([](double& v) { v = 1.0; });
    }};

}  // namespace vdr::overlay
