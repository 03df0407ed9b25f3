// The Ops HUD's life: publish (show or tear down), build or reuse, the status
// hand-over, the delayed re-applies, and the teardown.
#include <functional>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/hud/test_hooks.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/minimap.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/status_fields.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

using platform::Json;

void log(const std::string& line) { platform::append_debug_log(line); }
const char* text_of(bool b) { return b ? "true" : "false"; }

// What the HUD takes of a status; everything else goes to the page untouched.
struct HudStatusFields {
    bool interactive = true;
    std::string anchor = kDefaultAnchor;
    bool compact = false;
    double scale = 1.0;
};

HudStatusFields read_hud_status(const Json& status) {
    HudStatusFields f;
    f.compact = is_json_true(status, "compact");
    if (!status.is_object()) return f;
    if (auto it = status.find("interactive"); it != status.end() && it->is_boolean()) f.interactive = it->get<bool>();
    if (auto it = status.find("position"); it != status.end() && it->is_string()) f.anchor = it->get<std::string>();
    if (auto it = status.find("scale"); it != status.end() && it->is_number()) f.scale = it->get<double>();
    f.scale = clamp_scale(f.scale);
    return f;
}

// What the HUD's window adds to the shared overlay options.
platform::WindowOptions hud_window_options(platform::App& app) {
    const HudPlacementValue p = hud_placement();
    const HudRect rect = compute_hud_rect(p.anchor, p.compact, p.scale);
    const double factor = read_screen_model().factor;
    platform::WindowOptions o = transparent_overlay_options(app, kOpsHudWindow);
    o.inner_size = std::array<double, 2>{rect.logical_width, rect.logical_height};
    // The builder takes logical pixels; the native placement that follows puts
    // the window at the physical rectangle either way.
    o.position = std::array<double, 2>{rect.x / factor, rect.y / factor};
    o.resizable = false;
    o.visible = HUD_VISIBLE.load();
    o.on_page_load = on_hud_page_load;
    return o;
}

void recheck_and_show(const platform::Window& hud, const HudPlacementValue& p) {
    force_hud_content(hud);
    show_hud_shell_and_place(hud, p.anchor, p.compact, p.scale);
}

// Only the caller that switches HUD_CREATE_IN_FLIGHT on builds; the flag goes off
// again however the build ends. Every caller runs on the main thread and the
// build is synchronous, so a second builder exists only where a test stands in
// for one (test_hooks::before_hud_build_claim).
class CreateClaim {
public:
    CreateClaim() {
        bool expected = false;
        owned_ = HUD_CREATE_IN_FLIGHT.compare_exchange_strong(expected, true);
    }
    ~CreateClaim() {
        if (owned_) HUD_CREATE_IN_FLIGHT.store(false);
    }
    CreateClaim(const CreateClaim&) = delete;
    CreateClaim& operator=(const CreateClaim&) = delete;
    bool owned() const { return owned_; }

private:
    bool owned_ = false;
};

// A new window shows at once when the HUD is wanted, else is hidden natively too.
void after_hud_build(platform::App& app, const platform::Window& hud) {
    if (HUD_VISIBLE.load()) {
        recheck_and_show(hud, hud_placement());
        start_hud_refresh_threads(app, hud);
    } else {
        (void)native_hide_window(hud);
        platform::window_hide(hud);
    }
}

const OverlayBuild kHudBuild{
    .options = hud_window_options,
    .built_log = "create: window built ok",
    .failed_log = "create: build_window FAILED",
    .click_through = [] { return !HUD_INTERACTIVE.load(); },
    .before =
        [](const platform::WindowOptions& options) {
            log(std::string("create: App ops-hud.html https_scheme=") + text_of(options.https_scheme) +
                " want=" + text_of(HUD_VISIBLE.load()));
        },
    .after = after_hud_build,
};

void after_other_builder(platform::App& app, const platform::Window& hud) {
    log("create: in-flight create finished");
    if (!HUD_VISIBLE.load()) return;
    recheck_and_show(hud, hud_placement());
    platform::window_set_ignore_cursor_events(hud, !HUD_INTERACTIVE.load());
    start_hud_refresh_threads(app, hud);
}

void hud_reapply_task(platform::App& app, const HudStatusFields& f) {
    if (!HUD_VISIBLE.load()) return;
    if (auto hud = platform::get_window(app, kOpsHudWindow.label))
        show_hud_shell_and_place(*hud, f.anchor, f.compact, f.scale);
}

// A new window settles over a few frames (the window manager maps it, the page
// lays out), so it is shown and placed again a little later with the status's
// placement; this is besides the settle placements of each show (hud/show.cpp),
// which repeat only the native placement of one rectangle.
constexpr std::chrono::milliseconds kHudReapplySchedule[] = {100ms, 350ms, 900ms};

void hud_reapply_later(platform::App& app, const HudStatusFields& f) {
    after_show_at(app, kOpsHudWindow, kHudReapplySchedule, nullptr,
                  [f](platform::App& a) { hud_reapply_task(a, f); });
}

// The status hand-over, once the window is there.
void hand_over(platform::App& app, const platform::Window& hud, const Json& status, const HudStatusFields& f,
               bool is_new) {
    publish_to_overlay(app, hud, kOpsHudWindow, status);
    if (is_new) force_hud_content(hud);
    show_hud_shell_and_place(hud, f.anchor, f.compact, f.scale);
    platform::window_set_ignore_cursor_events(hud, !f.interactive);
    if (is_new) {
        start_hud_refresh_threads(app, hud);
        hud_reapply_later(app, f);
    }
}

// The HUD's window for a status: the one there, the one built now, or another
// builder's once it appears; `ready` runs then, or when that wait times out.
void reach_hud_window(platform::App& app, const std::function<void(platform::App&)>& ready) {
    if (const auto existing = platform::get_window(app, kOpsHudWindow.label)) {
        log("create: reuse existing ops hud");
        if (HUD_VISIBLE.load()) platform::window_set_ignore_cursor_events(*existing, !HUD_INTERACTIVE.load());
        ready(app);
        return;
    }
    if (test_hooks::before_hud_build_claim) test_hooks::before_hud_build_claim();
    CreateClaim claim;
    if (claim.owned()) {
        (void)build_overlay_once(app, kOpsHudWindow, kHudBuild);
        ready(app);
        return;
    }
    log("create: already creating \xE2\x80\x94 waiting");
    when_window_exists(
        app, kOpsHudWindow,
        [ready](platform::App& a, const platform::Window& hud) {
            after_other_builder(a, hud);
            ready(a);
        },
        [ready](platform::App& a) {
            log("create: wait for in-flight create TIMED OUT");
            ready(a);
        });
}

}  // namespace

void open_or_update_ops_hud(platform::App& app, const Json& status) {
    const HudStatusFields f = read_hud_status(status);
    HUD_INTERACTIVE.store(f.interactive);
    store_hud_placement(f.anchor, f.compact, f.scale);
    store_layout_slot(kOpsHudWindow.layout_kind, status);

    // Whichever way the window comes, the status waits for it and is handed over.
    const bool is_new = !platform::get_window(app, kOpsHudWindow.label);
    reach_hud_window(app, [status, f, is_new](platform::App& a) {
        when_window_exists(
            a, kOpsHudWindow,
            [status, f, is_new](platform::App& b, const platform::Window& hud) { hand_over(b, hud, status, f, is_new); },
            [](platform::App&) { log("show: ops_hud_missing after wait"); });
    });
}

Status vdr_overlay_publish(App& app, const Json& status) {
    const bool visible = status_is_visible(status);
    log(std::string("publish visible=") + text_of(visible) + " force_latch=" + text_of(HUD_FORCE_LATCH.load()));
    if (visible) {
        HUD_VISIBLE.store(true);
        show_deferred(app, kOpsHudWindow, [status](platform::App& a) { open_or_update_ops_hud(a, status); });
        return ok_status();
    }
    if (HUD_FORCE_LATCH.load()) {
        log("publish: ignore hide while force latch is on");
        return ok_status();
    }
    HUD_VISIBLE.store(false);
    teardown_ops_hud(app);
    if (!MAP_VISIBLE.load()) hide_map_window(app);
    return ok_status();
}

void prepare_hud_at_start(App& app, bool forced) {
    HUD_CREATE_IN_FLIGHT.store(false);
    HUD_FORCE_LATCH.store(forced);
    if (forced) return;
    HUD_VISIBLE.store(false);
    teardown_ops_hud(app);
    native_hide_hud_windows();
}

void close_hud_at_exit(App& app) {
    HUD_VISIBLE.store(false);
    teardown_ops_hud(app);
    native_hide_hud_windows();
}

void teardown_ops_hud(App& app) {
    // A reply box open in the torn-down HUD would otherwise keep every later HUD
    // from being placed.
    HUD_TEXT_INPUT.store(false);
    LastHudRect.write([](std::optional<native::Rect>& r) { r.reset(); });
    // A teardown is a hide: whatever an earlier show still has pending is void.
    if (auto hud = hide_overlay(app, kOpsHudWindow)) platform::window_close(*hud);
    native_hide_hud_windows();
    // On the main thread, where every caller runs, a closed window leaves the
    // layer at once, so nothing is left to wait for.
    native_destroy_hud_windows(app);
}

}  // namespace vdr::overlay
