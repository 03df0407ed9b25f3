// Where the toast goes: the top right corner of the primary screen, a margin in.
#include <algorithm>

#include "lib/overlay/pixels.hpp"
#include "lib/overlay/toast/window.hpp"

namespace vdr::overlay {

namespace {

constexpr double kToastWidth = 420;
constexpr double kToastHeight = 120;
constexpr double kToastMargin = 16;

}  // namespace

// Below 48 DPI the layer scales a logical pixel by less than the floor, so at
// 420 x 120 logical the window would be smaller than the rectangle, and below 33
// DPI too small for the window helpers to find it by its title: it would stay
// wherever the layer put it. The logical size grows by the floor's share.
OverlayRect mox_toast_rect(const ScreenModel& screen) {
    const double s = screen.floored_factor();
    const double grow = s / screen.factor;  // exactly 1 from 48 DPI on
    OverlayRect r;
    r.logical_width = kToastWidth * grow;
    r.logical_height = kToastHeight * grow;
    r.width = physical_length(kToastWidth, s);
    r.height = physical_length(kToastHeight, s);
    const std::int32_t m = physical_length(kToastMargin, s);
    r.x = saturate_i32(std::int64_t{screen.origin_x} +
                       std::max(saturate_i32(std::int64_t{screen.width} - r.width - m), m));
    r.y = saturate_i32(std::int64_t{screen.origin_y} + m);
    return r;
}

}  // namespace vdr::overlay
