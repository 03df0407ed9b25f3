// The Ops HUD page check: the HUD window must hold our own "ops-hud.html"; any
// other document is replaced by loading our page. Then a ready script switches
// the frame on, replays the last status and reports back through
// vdr_verify_hud_ready.
#include <string>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/script_files.hpp"
#include "platform/debug_log.hpp"
#include "platform/grant.hpp"

namespace vdr::overlay {

namespace {

void log(const std::string& line) { platform::append_debug_log(line); }

// The page check of both handlers: true when the window holds our page. Any
// other document (none yet, a blank or failed load, a foreign page) takes no
// script of ours, so our page is loaded into it from the native side; its load
// then runs the handler again.
bool ensure_hud_page(const platform::Window& hud, std::string_view url) {
    if (is_our_hud_page(url)) return true;
    log("inject: load ops-hud.html");
    platform::window_load_page(hud, kOpsHudWindow.page);
    return false;
}

void show_with_stored_placement(const platform::Window& hud) {
    const HudPlacementValue p = hud_placement();
    show_hud_shell_and_place(hud, p.anchor, p.compact, p.scale);
}

void hud_reinject_task(const platform::Window& hud) {
    force_hud_content(hud);
    show_with_stored_placement(hud);
}

}  // namespace

std::string hud_ready_script(bool frame_required) {
    return fill_script(script_files::kHudReady, {{"FRAME_REQUIRED", frame_required ? "true" : "false"},
                                                 {"LAST_GLOBAL", kOpsHudWindow.last},
                                                 {"APPLY_FUNCTION", kOpsHudWindow.apply}});
}

bool is_our_hud_page(std::string_view url) {
    if (!platform::is_app_origin(url)) return false;
    std::string_view path = url.substr(platform::kAppOrigin.size());
    path = path.substr(0, path.find_first_of("?#"));
    return path.starts_with('/') && path.substr(1) == kOpsHudWindow.page;
}

void on_hud_page_load(platform::App&, const platform::Window& hud, platform::PageLoadPhase phase,
                      const std::string& url) {
    if (phase != platform::PageLoadPhase::Finished) return;
    log("ops hud page load finished url=" + url);
    if (ensure_hud_page(hud, url)) platform::eval_in_window(hud, hud_ready_script(false));
    if (HUD_VISIBLE.load()) {
        show_with_stored_placement(hud);
    } else {
        (void)native_hide_window(hud);
        platform::window_hide(hud);
    }
}

void force_hud_content(const platform::Window& hud) {
    auto url = platform::window_url(hud);
    const std::string text = url ? url.value() : std::string();
    log("force_content url=" + text);
    if (ensure_hud_page(hud, text)) platform::eval_in_window(hud, hud_ready_script(true));
}

// A new window's first page check may come before its page has loaded, so the
// check runs again in its first seconds: the ready script then reaches the
// loaded page, and a page that is not ours is replaced.
constexpr std::chrono::milliseconds kHudRecheckSchedule[] = {500ms, 1500ms, 3000ms};

void start_hud_refresh_threads(platform::App& app, const platform::Window& hud) {
    after_show_at(
        app, kOpsHudWindow, kHudRecheckSchedule, [] { return HUD_VISIBLE.load(); },
        [hud](platform::App&) { hud_reinject_task(hud); });
}

}  // namespace vdr::overlay
