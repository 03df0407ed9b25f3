// Putting the Ops HUD on screen.
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/script_files.hpp"

namespace vdr::overlay {

namespace {

bool same_rect(const native::Rect& a, const native::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The window manager may still be mapping a new window when the first placement
// runs, so the placement is repeated a little later while the HUD is wanted and
// no hide came. It is the HUD's own schedule, not the shared settle schedule:
// only a show that changed the rectangle repeats it, and the HUD's reapplies
// (hud/lifecycle.cpp) cover a new window's later frames.
constexpr std::chrono::milliseconds kHudSettleSchedule[] = {80ms, 240ms};

void hud_place_later(platform::App& app, const native::Rect& rect) {
    after_show_at(
        app, kOpsHudWindow, kHudSettleSchedule, [] { return HUD_VISIBLE.load() && !HUD_TEXT_INPUT.load(); },
        DeferredPlacementJob{kOpsHudWindow.title, rect, true});
}

}  // namespace

const std::string& hud_frame_on_script() {
    static const std::string script = fill_script(script_files::kHudFrameOn, {});
    return script;
}

void place_hud_again(platform::App& app) {
    if (!HUD_VISIBLE.load()) return;
    if (auto hud = platform::get_window(app, kOpsHudWindow.label)) {
        const HudPlacementValue p = hud_placement();
        show_hud_shell_and_place(*hud, p.anchor, p.compact, p.scale);
    }
}

void show_hud_shell_and_place(const platform::Window& hud, std::string_view anchor, bool compact, double scale) {
    store_hud_placement(anchor, compact, scale);
    const HudRect rect = compute_hud_rect(anchor, compact, scale);
    const native::Rect wanted = rect.physical();
    const auto last = LastHudRect.read(std::nullopt);
    const bool unchanged = last && same_rect(*last, wanted);

    if (!unchanged) platform::window_set_size(hud, rect.logical_width, rect.logical_height);
    platform::window_set_always_on_top(hud, true);
    platform::window_unminimize(hud);
    platform::window_show(hud);
    platform::eval_in_window(hud, hud_frame_on_script());

    if (!HUD_VISIBLE.load() || unchanged) return;
    // While the reply box has the keyboard the HUD stays where it is; the
    // rectangle is remembered only once applied, so the next show after the text
    // input ends moves it; a placement that failed is tried again by the next show.
    if (!HUD_TEXT_INPUT.load()) {
        const bool placed = native_place_window(kOpsHudWindow.title, wanted);
        (void)native_make_noactivate(kOpsHudWindow.title);
        if (placed) LastHudRect.write([&](std::optional<native::Rect>& r) { r = wanted; });
    }
    if (hud.app) hud_place_later(*hud.app, wanted);
}

}  // namespace vdr::overlay
