/*
 * Turns the boxes a page reports drawing into the rectangles that cut a window and take its
 * clicks. A report is first checked by drawn_boxes_from, which refuses the whole list for one bad
 * box. Later window_shapes chooses the two regions from the window's facts, and asks drawn_region
 * to scale the boxes and break them into rows where a region follows the drawing. Nothing is kept
 * between calls, so equal facts give equal shapes and a caller can compare them to find a change.
 */
#include "platform/window_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vdr::platform {

namespace {

// Far beyond any screen: a number past it is not a page's measurement.
constexpr double kMaxCoordinate = 1e6;

std::optional<double> number_member(const Json& box, const char* key, bool required) {
    // Only absence is excused for an optional member, which then counts as 0; one present with a
    // wrong type or value still gives none.
    auto it = box.find(key);
    if (it == box.end()) return required ? std::nullopt : std::optional<double>(0.0);
    if (!it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::abs(v) > kMaxCoordinate) return std::nullopt;
    return v;
}

// One box's rows: a plain box is one rectangle; rounded corners narrow the rows
// they cross, to the corner ellipse at each row's middle.
void add_box_rows(const DrawnBox& b, double scale, std::vector<ShapeRect>& out) {
    const double left = b.x * scale, top = b.y * scale;
    const double right = (b.x + b.width) * scale, bottom = (b.y + b.height) * scale;
    // Rounded outwards, so a partly covered row counts: 10.2 to 12.1 gives rows 10, 11 and 12.
    const int row_top = static_cast<int>(std::floor(top));
    const int row_bottom = static_cast<int>(std::ceil(bottom));
    if (row_bottom <= row_top || right <= left) return;
    // Radii stop at half the side, so that opposite corners meet but never cross: a radius of 50
    // on a box 20 wide becomes 10.
    const double rx = std::min(b.rx * scale, (right - left) / 2);
    const double ry = std::min(b.ry * scale, (bottom - top) / 2);
    const bool rounded = rx > 0 && ry > 0;
    for (int row = row_top; row < row_bottom; ++row) {
        double inset = 0;
        if (rounded) {
            // For a 20 by 20 box at 0,0 with radii of 10, row 0 has its middle at 0.5, so dy is
            // 9.5 and the inset about 6.88. The row then runs from 6 to 14.
            const double middle = row + 0.5;
            double dy = 0;
            if (middle < top + ry) dy = top + ry - middle;
            else if (middle > bottom - ry) dy = middle - (bottom - ry);
            // An outward-rounded row can have its middle outside the box; without the cap the
            // square root would get a negative number.
            dy = std::min(dy, ry);
            inset = rx - rx * std::sqrt(1.0 - (dy / ry) * (dy / ry));
        }
        const int x0 = static_cast<int>(std::floor(left + inset));
        const int x1 = static_cast<int>(std::ceil(right - inset));
        if (x1 <= x0) continue;
        // Rows alike run on as one rectangle.
        if (!out.empty()) {
            ShapeRect& last = out.back();
            if (last.x == x0 && last.width == x1 - x0 && last.y + last.height == row) {
                ++last.height;
                continue;
            }
        }
        out.push_back(ShapeRect{x0, row, x1 - x0, 1});
    }
}

// A page that has reported nothing yields an empty region, not an unset one, which would mean the
// whole window.
ShapeRegion drawn_or_nothing(const ShapeFacts& f) {
    if (!f.drawn || !*f.drawn) return std::vector<ShapeRect>{};
    return drawn_region(**f.drawn, f.units_per_css_pixel);
}

}  // namespace

Result<std::vector<DrawnBox>> drawn_boxes_from(const Json& list) {
    if (!list.is_array()) return fail("the drawn area must be a list of boxes");
    // Checked before the reserve, so the list's length cannot drive the allocation.
    if (list.size() > kMaxDrawnBoxes)
        return fail("the drawn area has more than " + std::to_string(kMaxDrawnBoxes) + " boxes");
    std::vector<DrawnBox> boxes;
    boxes.reserve(list.size());
    for (const Json& item : list) {
        if (!item.is_object()) return fail("a drawn box must be an object");
        auto x = number_member(item, "x", true), y = number_member(item, "y", true);
        auto w = number_member(item, "width", true), h = number_member(item, "height", true);
        auto rx = number_member(item, "rx", false), ry = number_member(item, "ry", false);
        if (!x || !y || !w || !h || !rx || !ry || *w < 0 || *h < 0 || *rx < 0 || *ry < 0)
            return fail("a drawn box needs finite x, y, width and height, and no negative size or radius");
        boxes.push_back(DrawnBox{*x, *y, *w, *h, *rx, *ry});
    }
    return boxes;
}

std::vector<ShapeRect> drawn_region(const std::vector<DrawnBox>& boxes, double units_per_css_pixel) {
    std::vector<ShapeRect> rows;
    for (const DrawnBox& box : boxes) add_box_rows(box, units_per_css_pixel, rows);
    return rows;
}

WindowShapes window_shapes(const ShapeFacts& f) {
    WindowShapes shapes;
    // Held comes before the other facts, though a click-through window still takes no clicks at
    // its pixel.
    if (f.held) {
        const std::vector<ShapeRect> pixel{ShapeRect{0, 0, 1, 1}};
        return {pixel, f.click_through ? std::vector<ShapeRect>{} : pixel};
    }
    if (f.transparent && !f.composited) shapes.bounding = drawn_or_nothing(f);
    // Letting clicks through wins over taking them where drawn.
    if (f.click_through) shapes.input = std::vector<ShapeRect>{};
    else if (f.clicks_where_drawn) shapes.input = drawn_or_nothing(f);
    return shapes;
}

}  // namespace vdr::platform
