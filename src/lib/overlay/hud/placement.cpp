/*
 * Normalizes the HUD's anchor and scale on their way into HudPlacement, and separately computes a
 * rectangle from the caller's arguments rather than from that record, so a caller that wants both
 * must call both.
 */
#include "lib/overlay/hud/placement.hpp"

#include <string>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/hud/window.hpp"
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
    const double s = clamp_scale(scale);
    // Compact at scale 2.0 is clamped to 1.6, giving 832 x 204.8 logical pixels.
    return place_overlay_rect(kOpsHudWindow.layout_kind, anchor, (compact ? 520.0 : 600.0) * s, (compact ? 128.0 : 740.0) * s, screen);
}

HudRect compute_hud_rect(std::string_view anchor, bool compact, double scale) {
    return compute_hud_rect(anchor, compact, scale, read_screen_model());
}

}  // namespace vdr::overlay
