#include "lib/overlay/hud/placement.hpp"

#include <string>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/pixels.hpp"

namespace vdr::overlay {

HudPlacementValue hud_placement() { return HudPlacement.read(HudPlacementValue{}); }

void store_hud_placement(std::string_view anchor, bool compact, double scale) {
    HudPlacement.write([&](HudPlacementValue& p) {
        p.anchor = normalize_anchor(anchor);
        p.compact = compact;
        p.scale = clamp_scale(scale);
    });
}

HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale, const ScreenModel& screen) {
    const auto slot = layout_slot_for("hud");
    const double s = clamp_scale(scale);
    HudRect r;
    r.logical_width = (compact ? 520.0 : 600.0) * s;
    r.logical_height = (compact ? 128.0 : 740.0) * s;
    r.width = physical_length(r.logical_width, screen.factor);
    r.height = physical_length(r.logical_height, screen.factor);
    const Corner c = slot ? slot_corner(*slot, screen, r.width, r.height)
                          : anchor_corner(anchor, screen, r.width, r.height);
    r.x = c.x;
    r.y = c.y;
    return r;
}

HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale) {
    return compute_hud_rect(anchor, compact, scale, read_screen_model());
}

}  // namespace vdr::overlay
