#pragma once
// Pixel arithmetic: physical lengths and coordinates are signed 32-bit values
// computed in wider types and saturated at the ends of the range, so a huge
// screen, scale or slot never wraps around.
#include <cstdint>

namespace vdr::overlay {

// Rounded half away from zero, saturated; NaN gives 0.
std::int32_t round_to_i32(double value);
std::int32_t saturate_i32(std::int64_t value);
// A physical length from a logical one: round(logical x factor).
std::int32_t physical_length(double logical, double factor);
// A size factor as overlays take it: not finite gives 1.0, else clamped to 0.7..1.6.
double clamp_scale(double scale);

}  // namespace vdr::overlay
