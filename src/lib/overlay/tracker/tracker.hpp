#pragma once
// The tracker overlay's placement, shared by its publish task and the layout
// editor's re-placement.
#include <optional>
#include <string_view>

#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// The tracker's logical size at scale 1.
inline constexpr double kTrackerWidth = 340.0;
inline constexpr double kTrackerHeight = 560.0;

// A finite factor above 0 clamped to 0.7..1.6; 0, negative and non-finite
// factors give 1.0.
double tracker_scale(double scale);

// 340 x 560 logical pixels times tracker_scale, at the "tracker" slot when one
// is in force, else at the anchor.
OverlayRect compute_tracker_rect(std::string_view anchor, double scale, const ScreenModel& screen);

// The rectangle of a status: at its "position" (else "right-middle") and its
// "scale" (else 1.0) on the screen as it is now.
std::optional<OverlayRect> tracker_rect_of(const platform::Json& status);

// How the tracker is shown: sized to its rectangle, placed natively now and at
// each delay of the settle schedule, each time only while
// CRAFTING_TRACKED_VISIBLE holds and no hide has come since. Main thread only.
extern const OverlayShow kTrackerShow;

}  // namespace vdr::overlay
