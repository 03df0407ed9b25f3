#pragma once
// The mini map window (its commands are not built yet).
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
