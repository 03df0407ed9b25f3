/*
 * Turns a requested logical size and a screen into the rectangle an overlay takes, fitting the
 * size first and then choosing the corner. Logical and physical sides are cut together, so the two
 * descriptions of one window keep agreeing.
 */
#include "lib/overlay/overlay_rect.hpp"

#include <cmath>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/pixels.hpp"

namespace vdr::overlay {

namespace {

// A length cut to the room: the logical length that gives the room's physical one.
void cut_to_room(double& logical, std::int32_t& physical, double factor, std::int32_t room) {
    // With factor 1.5, a logical 2000 is 3000 physical; a room of 1920 cuts it to 1920 physical
    // and 1280 logical. A room of zero or less cuts nothing.
    if (physical <= room || room <= 0) return;
    logical = room / factor;
    physical = room;
}

}  // namespace

FittedSize fit_to_room(double logical_width, double logical_height, double factor, std::int32_t room_width,
                       std::int32_t room_height) {
    FittedSize f{logical_width, logical_height, physical_length(logical_width, factor),
                 physical_length(logical_height, factor)};
    // Cutting divides by the factor, so a zero, negative, NaN or infinite one returns the size
    // uncut.
    if (!(factor > 0) || !std::isfinite(factor)) return f;
    cut_to_room(f.logical_width, f.width, factor, room_width);
    cut_to_room(f.logical_height, f.height, factor, room_height);
    return f;
}

OverlayRect place_overlay_rect(std::string_view slot_kind, std::string_view anchor, double logical_width,
                               double logical_height, const ScreenModel& screen) {
    const FittedSize size = fit_to_room(logical_width, logical_height, screen.factor, screen.width, screen.height);
    OverlayRect r;
    r.logical_width = size.logical_width;
    r.logical_height = size.logical_height;
    r.width = size.width;
    r.height = size.height;
    const auto slot = layout_slot_for(slot_kind);
    // The corner is computed from the fitted size, so the fit has to come first.
    const Corner c = slot ? slot_corner(*slot, screen, r.width, r.height)
                          : anchor_corner(anchor, screen, r.width, r.height);
    r.x = c.x;
    r.y = c.y;
    return r;
}

}  // namespace vdr::overlay
