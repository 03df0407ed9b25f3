#include <algorithm>
#include <cmath>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"

namespace vdr::overlay {

namespace {
constexpr double kWidth = 340.0;
constexpr double kHeight = 560.0;

void place_now_if_visible(const native::Rect& rect) {
    if (!CRAFTING_TRACKED_VISIBLE.load()) return;
    (void)native_place_window(kTrackerWindow.title, rect);
    (void)native_make_noactivate(kTrackerWindow.title);
}
}  // namespace

double tracker_scale(double scale) {
    if (!std::isfinite(scale) || scale <= 0) return 1.0;
    return std::clamp(scale, 0.7, 1.6);
}

OverlayRect compute_tracker_rect(std::string_view anchor, double scale, const ScreenModel& screen) {
    const double s = tracker_scale(scale);
    return place_overlay_rect(kTrackerWindow.layout_kind, anchor, kWidth * s, kHeight * s, screen);
}

// The tracker's size follows its own statuses; here it is taken at 1.0 until the
// next tracker publish sizes it again.
void place_tracker_again(platform::App& app) {
    if (!CRAFTING_TRACKED_VISIBLE.load()) return;
    if (auto tracker = platform::get_window(app, kTrackerWindow.label))
        place_crafting_tracked_window(*tracker, "lower-right", 1.0);
}

void place_crafting_tracked_window(const platform::Window& tracker, std::string_view anchor, double scale) {
    const OverlayRect rect = compute_tracker_rect(anchor, scale, read_screen_model());
    platform::window_set_size(tracker, rect.logical_width, rect.logical_height);
    platform::window_set_always_on_top(tracker, true);
    platform::window_unminimize(tracker);
    platform::window_show(tracker);
    place_now_if_visible(rect.physical());
    // The window manager may still be mapping a new window, so the placement is
    // repeated while the tracker is wanted and no hide came.
    if (!tracker.app) return;
    auto still_wanted = [shown = still_shown_since(*kTrackerWindow.generation)] {
        return shown() && CRAFTING_TRACKED_VISIBLE.load();
    };
    native_place_at_each(*tracker.app, kTrackerWindow.title, rect.physical(), {40, 120, 280}, true, still_wanted);
}

}  // namespace vdr::overlay
