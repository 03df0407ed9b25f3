/*
 * Turns an anchor name or a percent slot into the absolute top-left corner of a rectangle. Both
 * routes work out an offset from the screen's own corner in 64-bit integers, hold it at 0 or
 * above, and leave absolute to add the monitor's origin. Only the named anchors apply the margin.
 */
#include "lib/overlay/anchors.hpp"

#include <algorithm>
#include <array>

#include "lib/overlay/pixels.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

namespace {

// "top-center" is missing because normalize_anchor's fallback already returns it.
constexpr std::array<std::string_view, 6> kNamedAnchors{"top-left",     "top-right",  "left-middle",
                                                        "right-middle", "lower-left", "lower-right"};

// Saturates the offset before adding the origin and the sum after, so neither step wraps.
Corner absolute(const ScreenModel& s, std::int64_t x, std::int64_t y) {
    return Corner{saturate_i32(std::int64_t{s.origin_x} + saturate_i32(x)),
                  saturate_i32(std::int64_t{s.origin_y} + saturate_i32(y))};
}

double clamp_pct(double pct) { return std::clamp(pct, 0.0, 92.0); }

}  // namespace

std::string normalize_anchor(std::string_view anchor) {
    std::string a = platform::ascii_lower(platform::trim(anchor));
    for (auto name : kNamedAnchors)
        if (a == name) return a;
    // An empty anchor ends here too; kDefaultAnchor is not consulted.
    return "top-center";
}

Corner anchor_corner(std::string_view anchor, const ScreenModel& s, std::int32_t width, std::int32_t height) {
    const std::int64_t X = s.width, Y = s.height, W = width, H = height, m = s.margin();
    // The near margin gives way where a rectangle would reach past the far edge.
    const std::int64_t left = std::min<std::int64_t>(m, std::max<std::int64_t>(X - W, 0));
    const std::int64_t center = std::max<std::int64_t>((X - W) / 2, 0);
    // With X 1920, W 1910 and m 20 this is max(-10, 0) = 0, while left is min(20, 10) = 10.
    const std::int64_t right = std::max<std::int64_t>(X - m - W, 0);
    const std::int64_t top = std::min<std::int64_t>(m, std::max<std::int64_t>(Y - H, 0));
    const std::int64_t middle = std::max<std::int64_t>((Y - H) / 2, 0);
    const std::int64_t lower = std::max<std::int64_t>(Y - H - m, 0);
    const std::string a = normalize_anchor(anchor);
    if (a == "top-left") return absolute(s, left, top);
    if (a == "top-right") return absolute(s, right, top);
    if (a == "left-middle") return absolute(s, left, middle);
    if (a == "right-middle") return absolute(s, right, middle);
    if (a == "lower-left") return absolute(s, left, lower);
    if (a == "lower-right") return absolute(s, right, lower);
    return absolute(s, center, top);
}

Corner slot_corner(const LayoutSlot& slot, const ScreenModel& s, std::int32_t width, std::int32_t height) {
    // At 95 percent on a 1920 wide screen, the clamp to 92 gives 1766; a 400 wide rectangle is
    // then held at 1520.
    const std::int64_t p = round_to_i32(clamp_pct(slot.x_pct) * s.width / 100.0);
    const std::int64_t q = round_to_i32(clamp_pct(slot.y_pct) * s.height / 100.0);
    const std::int64_t x = p < 0 ? 0 : std::min(p, std::max<std::int64_t>(std::int64_t{s.width} - width, 0));
    const std::int64_t y = q < 0 ? 0 : std::min(q, std::max<std::int64_t>(std::int64_t{s.height} - height, 0));
    return absolute(s, x, y);
}

}  // namespace vdr::overlay
