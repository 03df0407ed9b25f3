/*
 * Converts wide or fractional pixel values to signed 32 bits by checking the range before each
 * cast.
 */
#include "lib/overlay/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdr::overlay {

namespace {
constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::int32_t round_to_i32(double value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it;
    // infinities are caught by the comparisons.
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    if (r <= static_cast<double>(kMin)) return kMin;
    if (r >= static_cast<double>(kMax)) return kMax;
    return static_cast<std::int32_t>(r);
}

std::int32_t saturate_i32(std::int64_t value) {
    if (value < kMin) return kMin;
    if (value > kMax) return kMax;
    return static_cast<std::int32_t>(value);
}

std::int32_t physical_length(double logical, double factor) { return round_to_i32(logical * factor); }

double clamp_scale(double scale) {
    // Tested first because clamping would let NaN through and turn infinity into 1.6.
    if (!std::isfinite(scale)) return 1.0;
    return std::clamp(scale, 0.7, 1.6);
}

}  // namespace vdr::overlay
