// The Ops HUD's compact form, lock and text input.
#include <cmath>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

namespace {

// Sends the stored look down the same path as a publish, which reuses or builds the window. The
// lock flag is read when the timer fires, so a change made during the delay counts.
void hud_status_apply_task(App& app, const std::string& anchor, double scale, bool compact) {
    Json status = Json::object();
    status["visible"] = true;
    status["compact"] = compact;
    status["interactive"] = HUD_INTERACTIVE.load();
    status["position"] = anchor;
    status["opacity"] = 100;
    // A scale that isn't finite goes out as null; read_hud_status takes only numbers, so it keeps
    // its default of 1.0.
    status["scale"] = std::isfinite(scale) ? Json(scale) : Json(nullptr);
    open_or_update_ops_hud(app, status);
}

}  // namespace

// Marks the HUD wanted at once, but compact is stored only when the deferred task runs; a hide
// before then voids it.
Status vdr_overlay_set_compact(App& app, bool compact) {
    HUD_VISIBLE.store(true);
    const HudPlacementValue p = hud_placement();
    show_deferred(
        app, kOpsHudWindow,
        [anchor = p.anchor, scale = p.scale, compact](App& a) { hud_status_apply_task(a, anchor, scale, compact); });
    return ok_status();
}

Status vdr_overlay_set_interactive(App& app, bool interactive) {
    HUD_INTERACTIVE.store(interactive);
    // Must precede the HUD_TEXT_INPUT test below: locking clears that flag, so the window becomes
    // non-activating again.
    if (!interactive) native_set_hud_text_input(false);
    if (auto hud = platform::get_window(app, kOpsHudWindow.label)) {
        platform::window_set_ignore_cursor_events(*hud, !interactive);
        if (!HUD_TEXT_INPUT.load()) (void)native_make_noactivate(kOpsHudWindow.title);
    }
    const Json payload = {{"interactive", interactive}};
    platform::emit_to_all(app, "vdr-ops-hud-interactive", payload);
    platform::emit_to_window(app, kOpsHudWindow.label, kOpsHudWindow.event, payload);
    return ok_status();
}

Status vdr_overlay_set_text_input(App& app, bool active) {
    native_set_hud_text_input(active);
    auto hud = platform::get_window(app, kOpsHudWindow.label);
    if (!hud) return ok_status();
    if (active) {
        // Typing needs a HUD that takes the mouse, so this unlocks it; ending text input leaves it
        // unlocked.
        HUD_INTERACTIVE.store(true);
        platform::window_set_ignore_cursor_events(*hud, false);
        platform::window_set_focus(*hud);
    } else {
        platform::window_set_ignore_cursor_events(*hud, !HUD_INTERACTIVE.load());
        (void)native_make_noactivate(kOpsHudWindow.title);
    }
    return ok_status();
}

}  // namespace vdr::overlay
