// The layout commands: the control panel hands over the percent slots of its
// active layout profile, switches their use on or off and, when asked, moves the
// overlays on screen to them at once; and it reads the screen as the placement
// rules see it.
#include "lib/overlay/layout_commands.hpp"

#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"

namespace vdr::overlay {

namespace {

// Each valid slot replaces that kind's; an absent or invalid one keeps it.
void store_layout_slots(const Json& slots) {
    if (!slots.is_object()) return;
    for (const OverlayWindow* w : overlay_windows()) {
        if (w->layout_kind.empty()) continue;
        auto it = slots.find(w->layout_kind);
        if (it == slots.end()) continue;
        if (auto slot = parse_layout_slot(*it)) set_layout_slot(w->layout_kind, *slot);
    }
}

// Only the overlays that are on screen move (each window's hook says when it
// is); a hidden one takes its slot at its next show.
void place_overlays_again(App& app) {
    for (const OverlayWindow* w : overlay_windows())
        if (w->place_again) w->place_again(app);
}

}  // namespace

Status vdr_layout_set(App& app, const Json& slots, std::optional<bool> apply, std::optional<bool> active) {
    if (active) LAYOUT_ACTIVE.store(*active);
    // Stored whether or not the slots are in force, so switching them on later
    // brings back the last ones sent.
    store_layout_slots(slots);
    if (apply.value_or(false) && LAYOUT_ACTIVE.load()) place_overlays_again(app);
    return ok_status();
}

Result<Json> vdr_layout_screen() {
    const ScreenModel s = read_screen_model();
    return Json{{"width", s.width}, {"height", s.height}, {"originX", 0}, {"originY", 0}, {"scale", s.factor}};
}

}  // namespace vdr::overlay
