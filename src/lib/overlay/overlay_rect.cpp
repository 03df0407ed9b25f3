#include "lib/overlay/overlay_rect.hpp"

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/pixels.hpp"

namespace vdr::overlay {

OverlayRect place_overlay_rect(std::string_view slot_kind, std::string_view anchor, double logical_width,
                               double logical_height, const ScreenModel& screen) {
    OverlayRect r;
    r.logical_width = logical_width;
    r.logical_height = logical_height;
    r.width = physical_length(logical_width, screen.factor);
    r.height = physical_length(logical_height, screen.factor);
    const auto slot = layout_slot_for(slot_kind);
    const Corner c = slot ? slot_corner(*slot, screen, r.width, r.height)
                          : anchor_corner(anchor, screen, r.width, r.height);
    r.x = c.x;
    r.y = c.y;
    return r;
}

}  // namespace vdr::overlay
