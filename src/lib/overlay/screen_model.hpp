#pragma once
// The screen that overlays are placed on: the primary monitor in physical pixels,
// raised to at least 800 x 600, and the system DPI factor. Read fresh each time;
// nothing is cached.
#include <cstdint>

namespace vdr::overlay {

struct ScreenModel {
    std::int32_t origin_x = 0;  // the primary monitor's top-left corner
    std::int32_t origin_y = 0;
    std::int32_t width = 800;   // at least 800
    std::int32_t height = 600;  // at least 600
    std::uint32_t dpi = 0;      // as the system reports it; 0 when unset
    double factor = 1.0;        // dpi / 96, or 1.0 when the DPI reads 0

    // The factor floored at 0.5 (the banner, toast and layout editor windows).
    double floored_factor() const;
    // round(16 x factor).
    std::int32_t margin() const;
};

ScreenModel screen_model_from(std::int32_t origin_x, std::int32_t origin_y, std::int32_t width,
                              std::int32_t height, std::uint32_t dpi);
ScreenModel read_screen_model();

}  // namespace vdr::overlay
