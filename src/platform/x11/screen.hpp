#pragma once
// The system DPI as the X server holds it now; the layer and the placement take
// the run's one reading through native::system_dpi instead.
#include <cstdint>

namespace vdr::native {

// Xft.dpi rounded to a whole number; 0 when it is not set or not a positive number.
std::uint32_t read_xft_dpi();

}  // namespace vdr::native
