#pragma once
// The tracker overlay's placement, shared by its publish task and the layout
// editor's re-placement.
#include <string_view>

#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// A finite factor above 0 clamped to 0.7..1.6; 0, negative and non-finite
// factors give 1.0.
double tracker_scale(double scale);

// 340 x 560 logical pixels times tracker_scale, at the "tracker" slot when one
// is in force, else at the anchor.
OverlayRect compute_tracker_rect(std::string_view anchor, double scale, const ScreenModel& screen);

// Sizes, raises and shows the window; places it natively now and 40, 120 and
// 280 ms later, each time only while CRAFTING_TRACKED_VISIBLE holds and no hide
// has come since. Main thread only.
void place_crafting_tracked_window(const platform::Window& tracker, std::string_view anchor, double scale);

}  // namespace vdr::overlay
