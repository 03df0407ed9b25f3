/*
 * Turns the primary monitor's rectangle and the system DPI into the ScreenModel that overlays are
 * placed by: read_screen_model asks the platform, and screen_model_from applies the minimum size
 * and derives the factor.
 */
#include "lib/overlay/screen_model.hpp"

#include <algorithm>

#include "lib/overlay/pixels.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

// At 24 DPI the factor is 0.25 and this gives 0.5, while margin() keeps 0.25 and gives 4.
double ScreenModel::floored_factor() const { return dpi == 0 ? 1.0 : std::max(factor, 0.5); }

std::int32_t ScreenModel::margin() const { return round_to_i32(16.0 * factor); }

ScreenModel screen_model_from(std::int32_t origin_x, std::int32_t origin_y, std::int32_t width,
                              std::int32_t height, std::uint32_t dpi) {
    ScreenModel s;
    s.origin_x = origin_x;
    s.origin_y = origin_y;
    s.width = std::max(width, 800);
    s.height = std::max(height, 600);
    s.dpi = dpi;
    s.factor = dpi == 0 ? 1.0 : dpi / 96.0;
    return s;
}

ScreenModel read_screen_model() {
    const native::Rect primary = native::primary_screen();
    return screen_model_from(primary.x, primary.y, primary.width, primary.height, native::system_dpi());
}

}  // namespace vdr::overlay
