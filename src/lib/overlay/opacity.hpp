#pragma once
// The opacity script of the overlays that the native side fades
// (scripts/opacity.js).
#include <string>

namespace vdr::overlay {

// The opacity in percent, as a fraction raised to 0.4 and capped at 1, written in
// its shortest decimal form without an exponent (0.92, 0.4, 1, 0.555).
std::string opacity_text(double percent);
std::string opacity_script(double percent);

}  // namespace vdr::overlay
