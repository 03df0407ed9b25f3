// The Ops HUD page check: the HUD window must hold our own "ops-hud.html"; a
// blank document gets the embedded copy written into it, any other document is
// replaced by loading our page. Then a ready script switches the shell on,
// replays the last status and reports back through vdr_verify_hud_ready.
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/embedded_hud_page.hpp"
#include "lib/overlay/hud.hpp"
#include "lib/overlay/hud_placement.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/state.hpp"
#include "lib/shell/debug_log.hpp"
#include "platform/grant.hpp"

namespace vdr::overlay {

namespace {

constexpr std::string_view kHudPage = "ops-hud.html";

constexpr const char* kReadyScript =
    "(function(){\n"
    "  var s=document.getElementById('shell');\n"
    "  if(s){ s.classList.add('on'); s.classList.remove('off'); }\n"
    "  document.documentElement.style.background='transparent';\n"
    "  document.body.style.background='transparent';\n"
    "  if(window.__vdrOpsHudLast && typeof window.__vdrApplyOpsHud==='function'){\n"
    "    window.__vdrApplyOpsHud(window.__vdrOpsHudLast);\n"
    "  }\n"
    "  try { window.__VDR__.invoke('vdr_verify_hud_ready', { ready: !!s, href: String(location.href||''), "
    "title: String(document.title||'') }); } catch(e) {}\n"
    "})();";

constexpr const char* kForcedReadyScript =
    "(function(){\n"
    "  var s = document.getElementById('shell');\n"
    "  if (!s) return;\n"
    "  s.classList.add('on');\n"
    "  s.classList.remove('off');\n"
    "  document.documentElement.style.background = 'transparent';\n"
    "  document.body.style.background = 'transparent';\n"
    "  if (window.__vdrOpsHudLast && typeof window.__vdrApplyOpsHud === 'function') {\n"
    "    window.__vdrApplyOpsHud(window.__vdrOpsHudLast);\n"
    "  }\n"
    "  try {\n"
    "    window.__VDR__.invoke('vdr_verify_hud_ready', {\n"
    "      ready: true,\n"
    "      href: String(location.href || ''),\n"
    "      title: String(document.title || '')\n"
    "    });\n"
    "  } catch (e) {}\n"
    "})();";

void log(const std::string& line) { shell::append_debug_log(line); }

void load_our_hud_page(const platform::Window& hud) {
    log("inject: load ops-hud.html");
    auto literal = json_string_literal(platform::app_page_url(kHudPage));
    if (!literal) return;
    platform::eval_in_window(hud, "(function(){ try { location.replace(" + *literal +
                                      "); } catch (e) { console.error(e); } })();");
}

// The page check of both handlers; false when our page is being loaded, since
// the document at hand is then about to go and the ready scripts have no place.
bool ensure_hud_page(const platform::Window& hud, std::string_view url) {
    switch (check_hud_page(url)) {
        case HudPageCheck::Ours:
            return true;
        case HudPageCheck::WriteEmbedded:
            write_embedded_hud_page(hud);
            return true;
        case HudPageCheck::LoadOurs:
            load_our_hud_page(hud);
            return false;
    }
    return true;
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

HudPageCheck check_hud_page(std::string_view url) {
    if (url.empty() || url.find("about:blank") != std::string_view::npos) return HudPageCheck::WriteEmbedded;
    if (!platform::is_app_origin(url)) return HudPageCheck::LoadOurs;
    std::string_view path = url.substr(platform::kAppOrigin.size());
    path = path.substr(0, path.find_first_of("?#"));
    return path == "/ops-hud.html" ? HudPageCheck::Ours : HudPageCheck::LoadOurs;
}

void write_embedded_hud_page(const platform::Window& hud) {
    auto literal = json_string_literal(embedded_hud_page());
    if (!literal) {
        log("inject: serialize html failed");
        return;
    }
    log("inject: document.write ops-hud.html");
    platform::eval_in_window(hud, "(function(){ try { document.open(); document.write(" + *literal +
                                      "); document.close(); } catch (e) { console.error(e); } })();");
}

void on_hud_page_load(platform::App&, const platform::Window& hud, platform::PageLoadPhase phase,
                      const std::string& url) {
    if (phase != platform::PageLoadPhase::Finished) return;
    log("ops hud page load finished url=" + url);
    if (ensure_hud_page(hud, url)) platform::eval_in_window(hud, kReadyScript);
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
    if (ensure_hud_page(hud, text)) platform::eval_in_window(hud, kForcedReadyScript);
}

void start_hud_refresh_threads(platform::App& app, const platform::Window& hud) {
    const auto generation = HUD_GENERATION.current();
    for (auto delay : {500ms, 1500ms, 3000ms}) {
        post_later(
            app, delay, [generation] { return HUD_GENERATION.is_current(generation) && HUD_VISIBLE.load(); },
            [hud](platform::App&) { hud_reinject_task(hud); });
    }
}

}  // namespace vdr::overlay
