#pragma once
// Which parts of a window are shown and which take clicks, from what its page
// reports drawing. Both backends ask here, so the simulation decides as the
// desktop does.
//
// Without a compositor a see-through pixel is black on screen, so a transparent
// window is cut (an X bounding shape) to what its page draws; with one, the
// window stays whole and its page blends. The input shape is empty for a window
// that lets every click through, the drawn area for one that takes clicks only
// where it draws, and the whole window otherwise. A window waiting for its
// page's first frame is cut to one pixel whatever the rest says.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::platform {

// A rectangle of a window, in the units its toolkit places the window in.
struct ShapeRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ShapeRect&) const = default;
};
// None: the whole window.
using ShapeRegion = std::optional<std::vector<ShapeRect>>;

struct WindowShapes {
    ShapeRegion bounding;
    ShapeRegion input;
    bool operator==(const WindowShapes&) const = default;
};

struct ShapeFacts {
    bool transparent = false;
    bool clicks_where_drawn = false;
    bool click_through = false;
    bool composited = true;
    // Mapped but not yet drawn by its page: the window shows, and takes clicks
    // at, its top left pixel alone. A window cut to nothing is never drawn by the
    // toolkit, and its page then draws no frame to end the wait.
    bool held = false;
    // What the page last reported drawing; none before its first report.
    const std::optional<std::vector<DrawnBox>>* drawn = nullptr;
    double units_per_css_pixel = 1.0;
};

WindowShapes window_shapes(const ShapeFacts& facts);

// The parts a page may report at most: more than any of our pages draws.
inline constexpr std::size_t kMaxDrawnBoxes = 512;

// The boxes of a page's drawn-area call, checked: a list of at most
// kMaxDrawnBoxes objects of finite numbers, sizes and radii not negative.
Result<std::vector<DrawnBox>> drawn_boxes_from(const Json& list);

// The rows of whole units that the boxes cover, rounded out to whole units.
std::vector<ShapeRect> drawn_region(const std::vector<DrawnBox>& boxes, double units_per_css_pixel);

}  // namespace vdr::platform
