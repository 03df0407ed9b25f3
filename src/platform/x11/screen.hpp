#pragma once
// The system DPI as the X server holds it now; the layer reads it once for the
// run, and the placement takes the layer's scale through native::system_dpi.
#include <cstdint>

namespace vdr::native {

// Xft.dpi rounded to a whole number; 0 when it is not set or not a positive number.
std::uint32_t read_xft_dpi();

}  // namespace vdr::native
