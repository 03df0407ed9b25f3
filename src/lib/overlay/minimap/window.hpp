#pragma once
// The mini map window: a square, transparent overlay that takes the mouse while
// shown. It is built on first use and afterwards only hidden and shown again.
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

inline RequestGeneration MAP_GENERATION;

// Places the map at its slot and shows it while MAP_VISIBLE.
void place_map_again(platform::App& app);

inline constexpr OverlayWindow kMiniMapWindow{
    .label = "vdr-ops-map",            // the grant's label
    .title = "Ops Map",                // for the native placement
    .page = "map.html",                // the map's page
    .event = "vdr-map",                // its status
    .last = "__vdrOpsMapLast",         // the page global of its last status
    .apply = "__vdrApplyOpsMap",       // called by the publish script
    .generation = &MAP_GENERATION,     // bumped by every close
    .reset = [] {                      // MAP_VISIBLE and MapScale
        MAP_VISIBLE.store(false);
        MapScale.write([](double& v) { v = 1.0; });
    },
    .layout_kind = "minimap",          // its slot replaces the centring
    .place_again = place_map_again,    // only while MAP_VISIBLE
};

}  // namespace vdr::overlay
