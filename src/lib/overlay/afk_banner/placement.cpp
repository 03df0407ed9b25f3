#include "lib/overlay/afk_banner/placement.hpp"

#include <algorithm>
#include <cstdint>

#include "lib/overlay/pixels.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

bool is_subtle_style(std::string_view style) { return platform::ascii_lower(style) == "subtle"; }

// Below 48 DPI the layer scales a logical pixel by less than the floor, so the
// logical size grows by the floor's share: the window is then as large as its
// rectangle, as the placement by the native helpers expects.
AfkBannerPlacement afk_banner_placement(std::string_view style, const ScreenModel& screen) {
    const double s = screen.floored_factor();
    const double grow = s / screen.factor;  // exactly 1 from 48 DPI on
    AfkBannerPlacement p;
    p.logical_width = std::max(screen.width / s, 320.0) * grow;
    if (is_subtle_style(style)) {
        p.logical_height = std::max(screen.height / s, 240.0) * grow;
        p.rect = native::Rect{screen.origin_x, screen.origin_y, screen.width, screen.height};
        return p;
    }
    p.logical_height = kAfkBandHeight * grow;
    const std::int32_t band = physical_length(kAfkBandHeight, s);
    const std::int64_t top = (std::int64_t{screen.height} - band) / 2;
    p.rect = native::Rect{screen.origin_x, saturate_i32(std::int64_t{screen.origin_y} + std::max<std::int64_t>(top, 0)),
                          screen.width, band};
    return p;
}

}  // namespace vdr::overlay
