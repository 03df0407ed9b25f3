// The layout commands: the control panel hands over the percent slots of its
// active layout profile, switches their use on or off and, when asked, moves the
// overlays on screen to them at once; and it reads the screen as the placement
// rules see it.
#include "lib/overlay/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/minimap.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"

namespace vdr::overlay {

namespace {

constexpr const char* kKinds[] = {"hud", "crafting", "tracker", "minimap"};

// Each valid slot replaces that kind's; an absent or invalid one keeps it.
void store_layout_slots(const Json& slots) {
    if (!slots.is_object()) return;
    for (const char* kind : kKinds) {
        auto it = slots.find(kind);
        if (it == slots.end()) continue;
        if (auto slot = parse_layout_slot(*it)) set_layout_slot(kind, *slot);
    }
}

// Only the overlays that are wanted on screen move; a hidden one takes its slot
// at its next show.
void replace_overlays(App& app) {
    if (HUD_VISIBLE.load()) {
        if (auto hud = platform::get_window(app, kOpsHudWindow.label)) {
            const HudPlacementValue p = hud_placement();
            show_hud_shell_and_place(*hud, p.anchor, p.compact, p.scale);
        }
    }
    // The tracker's size follows its own statuses; here it is taken at 1.0 until the
    // next tracker publish sizes it again.
    if (CRAFTING_TRACKED_VISIBLE.load()) {
        if (auto tracker = platform::get_window(app, kTrackerWindow.label))
            place_crafting_tracked_window(*tracker, "lower-right", 1.0);
    }
    // The recipe window has no wanted flag: only one on screen now moves, so a hidden
    // one is never brought up by a layout change.
    if (auto recipe = platform::get_window(app, kRecipeWindow.label)) {
        const auto visible = platform::window_is_visible(*recipe);
        if (visible && visible.value()) place_crafting_window(*recipe);
    }
    if (MAP_VISIBLE.load()) {
        if (auto map = platform::get_window(app, kMiniMapWindow.label)) {
            place_map_window(*map, current_map_scale());
            platform::window_show(*map);
        }
    }
}

}  // namespace

Status vdr_layout_set(App& app, const Json& slots, std::optional<bool> apply, std::optional<bool> active) {
    if (active) LAYOUT_ACTIVE.store(*active);
    // Stored whether or not the slots are in force, so switching them on later
    // brings back the last ones sent.
    store_layout_slots(slots);
    if (apply.value_or(false) && LAYOUT_ACTIVE.load()) replace_overlays(app);
    return ok_status();
}

Result<Json> vdr_layout_screen() {
    const ScreenModel s = read_screen_model();
    return Json{{"width", s.width}, {"height", s.height}, {"originX", 0}, {"originY", 0}, {"scale", s.factor}};
}

}  // namespace vdr::overlay
