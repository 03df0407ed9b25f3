/*
 * Works out the tracker window's place and size. tracker_rect_of takes the anchor and scale from a
 * status, and compute_tracker_rect sizes the rectangle from them on a freshly read screen.
 * place_tracker_again presents an existing window once more without a new publish.
 */
#include <algorithm>
#include <cmath>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"

namespace vdr::overlay {

double tracker_scale(double scale) {
    // Comes before the clamp, which would let NaN through and turn 0 into 0.7. Here 0 gives 1.0,
    // 0.5 gives 0.7 and 3 gives 1.6.
    if (!std::isfinite(scale) || scale <= 0) return 1.0;
    return std::clamp(scale, 0.7, 1.6);
}

OverlayRect compute_tracker_rect(std::string_view anchor, double scale, const ScreenModel& screen) {
    const double s = tracker_scale(scale);
    return place_overlay_rect(kTrackerWindow.layout_kind, anchor, kTrackerWidth * s, kTrackerHeight * s, screen);
}

std::optional<OverlayRect> tracker_rect_of(const platform::Json& status) {
    std::string anchor = kDefaultAnchor;
    double scale = 1.0;
    // The type is checked because get would throw on a mismatch; a missing or mistyped member
    // keeps its default.
    if (auto it = status.find("position"); it != status.end() && it->is_string()) anchor = it->get<std::string>();
    if (auto it = status.find("scale"); it != status.end() && it->is_number()) scale = it->get<double>();
    return compute_tracker_rect(anchor, scale, read_screen_model());
}

// The tracker's size follows its own statuses; here it is taken at 1.0 until the
// next tracker publish sizes it again.
void place_tracker_again(platform::App& app) {
    if (!CRAFTING_TRACKED_VISIBLE.load()) return;
    if (auto tracker = platform::get_window(app, kTrackerWindow.label))
        present_overlay(app, kTrackerWindow, kTrackerShow, *tracker, {{"position", "lower-right"}, {"scale", 1.0}});
}

}  // namespace vdr::overlay
