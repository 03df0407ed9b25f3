#pragma once
// The mini map's steps that its commands and the layout commands share.
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/minimap/window.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// The map's logical side: 380 times the clamped scale.
double map_side(double scale);
// MapScale, 1.0 while its lock is poisoned.
double current_map_scale();

// Sizes the window to the map's side and places it at the "minimap" slot while
// one is in force, else centred on its monitor; without a monitor it is only
// sized.
void place_map_window(const platform::Window& map, double scale);

// Voids the pending steps of earlier opens, then hides the window natively and in
// the layer, click-through, when it exists. The window stays for the next open.
void hide_map_window(platform::App& app);

}  // namespace vdr::overlay
