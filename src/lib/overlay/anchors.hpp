#pragma once
// Where a rectangle of a given physical size goes: at one of the seven named
// anchors with the screen's margin, or at a percent slot of the layout editor.
// Corners are absolute, relative to the primary monitor's origin.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"

namespace vdr::overlay {

// Where an overlay goes when its status names no anchor.
inline constexpr const char* kDefaultAnchor = "right-middle";

struct Corner {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Corner&) const = default;
};

// Trimmed, ASCII-lower-cased; anything but the seven names gives "top-center".
std::string normalize_anchor(std::string_view anchor);

// A rectangle that fits the screen stays on it; a larger one is pinned to 0.
Corner anchor_corner(std::string_view anchor, const ScreenModel& screen, std::int32_t width,
                     std::int32_t height);

// A slot carries no margin; the rectangle is kept on the screen.
Corner slot_corner(const LayoutSlot& slot, const ScreenModel& screen, std::int32_t width,
                   std::int32_t height);

}  // namespace vdr::overlay
