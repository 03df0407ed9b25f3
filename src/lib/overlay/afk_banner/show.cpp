// The AFK banner's publish: a visible status builds the window on first use,
// then shows and places it 40 ms later; a hidden status hides it. The page keeps
// the status; the native side keeps none.
#include <string>

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/placement.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/shell/debug_log.hpp"

namespace vdr::overlay {

namespace {

// Shows the page's band at once, before the page has applied the status.
constexpr const char* kBannerOnScript =
    "(function(){var b=document.getElementById('banner');if(b){b.classList.add('on');}})();";

void log(const std::string& line) { shell::append_debug_log(line); }

bool is_visible(const Json& status) {
    if (!status.is_object()) return false;
    auto it = status.find("visible");
    return it != status.end() && it->is_boolean() && it->get<bool>();
}

std::string style_of(const Json& status) {
    if (status.is_object())
        if (auto it = status.find("style"); it != status.end() && it->is_string()) return it->get<std::string>();
    return "banner";
}

platform::WindowOptions afk_banner_window_options(App& app) {
    const AfkBannerPlacement band = afk_banner_placement("banner", read_screen_model());
    platform::WindowOptions o = overlay_builder_options(app, kAfkBannerWindow);
    o.inner_size = std::array<double, 2>{band.logical_width, band.logical_height};
    o.resizable = false;
    o.transparent = true;
    o.background = platform::Rgba{0, 0, 0, 0};
    o.on_page_load = replay_published_state_on_load(kAfkBannerWindow);
    return o;
}

// The window manager may still be mapping the window when the first placement
// runs, so the same rectangle is applied again a little later, until a hide.
void place_afk_banner_window(App& app, const platform::Window& banner, const std::string& style) {
    const AfkBannerPlacement p = afk_banner_placement(style, read_screen_model());
    platform::window_set_size(banner, p.logical_width, p.logical_height);
    platform::window_set_always_on_top(banner, true);
    platform::window_unminimize(banner);
    platform::window_show(banner);
    platform::eval_in_window(banner, kBannerOnScript);
    (void)native_place_window(kAfkBannerWindow.title, p.rect);
    after_show_at(
        app, kAfkBannerWindow, {40ms, 120ms, 280ms, 600ms}, [] { return true; },
        [rect = p.rect](App&) { (void)native_place_window(kAfkBannerWindow.title, rect); });
}

// A task that was posted always shows the banner, unless a hide came since.
void afk_banner_show_task(App& app, const Json& status) {
    build_overlay_once(app, kAfkBannerWindow, afk_banner_window_options, "create afk", true);
    when_window_exists(
        app, kAfkBannerWindow,
        [status, shown = still_shown_since(AFK_BANNER_GENERATION)](App& a, const platform::Window& banner) {
            if (!shown()) return;
            publish_to_overlay(a, banner, kAfkBannerWindow, status);
            platform::window_set_ignore_cursor_events(banner, true);
            place_afk_banner_window(a, banner, style_of(status));
        },
        [](App&) { log("afk_banner: missing after wait"); });
}

}  // namespace

Status vdr_afk_banner_publish(App& app, const Json& status) {
    const bool visible = is_visible(status);
    log(std::string("afk_banner visible=") + (visible ? "true" : "false"));
    if (visible)
        show_deferred(app, kAfkBannerWindow, [status](App& a) { afk_banner_show_task(a, status); });
    else
        (void)hide_overlay(app, kAfkBannerWindow, status);
    return ok_status();
}

}  // namespace vdr::overlay
