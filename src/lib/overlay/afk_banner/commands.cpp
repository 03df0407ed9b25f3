// The AFK banner's publish: a visible status builds the window on first use,
// then shows and places it 40 ms later; a hidden status hides it. The page keeps
// the status; the native side keeps none.
// The switch-off at exit: the control panel is told, and a banner that exists is
// handed its hidden status and hidden. Whatever a show still has pending is void
// from here on.
#include <string>

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/placement.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/script_files.hpp"
#include "lib/overlay/status_fields.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {

void log(const std::string& line) { platform::append_debug_log(line); }

const std::string& afk_banner_on_script() {
    static const std::string script = fill_script(script_files::kAfkBannerOn, {});
    return script;
}

std::string style_of(const Json& status) {
    if (status.is_object())
        if (auto it = status.find("style"); it != status.end() && it->is_string()) return it->get<std::string>();
    return "banner";
}

platform::WindowOptions afk_banner_window_options(App& app) {
    const AfkBannerPlacement band = afk_banner_placement("banner", read_screen_model());
    platform::WindowOptions o = transparent_overlay_options(app, kAfkBannerWindow);
    o.inner_size = std::array<double, 2>{band.logical_width, band.logical_height};
    o.resizable = false;
    o.on_page_load = replay_published_state_on_load(kAfkBannerWindow);
    return o;
}

// The shared settle schedule and one placement more, at 600 ms.
constexpr std::chrono::milliseconds kBannerSettle[] = {40ms, 120ms, 280ms, 600ms};

std::optional<OverlayRect> banner_rect(const Json& status) {
    const AfkBannerPlacement p = afk_banner_placement(style_of(status), read_screen_model());
    return OverlayRect{p.logical_width, p.logical_height, p.rect.x, p.rect.y, p.rect.width, p.rect.height};
}

// A task that was posted always shows the banner, unless a hide came since.
const OverlayShow kBannerShow{
    .build = {.options = afk_banner_window_options,
              .built_log = "create afk: window built ok",
              .failed_log = "create afk: FAILED",
              .click_through = [] { return true; }},
    .missing_log = "afk_banner: missing after wait",
    .rect = banner_rect,
    .settle = kBannerSettle,
    .after_publish = [](const platform::Window& banner) { platform::window_set_ignore_cursor_events(banner, true); },
    .after_show = [](const platform::Window& banner) { platform::eval_in_window(banner, afk_banner_on_script()); },
};

}  // namespace

Status vdr_afk_banner_publish(App& app, const Json& status) {
    const bool visible = status_is_visible(status);
    log(std::string("afk_banner visible=") + (visible ? "true" : "false"));
    if (visible)
        show_deferred(app, kAfkBannerWindow,
                      [status](App& a) { show_overlay(a, kAfkBannerWindow, kBannerShow, status); });
    else
        (void)hide_overlay(app, kAfkBannerWindow, status);
    return ok_status();
}

void afk_force_off(App& app) {
    platform::emit_to_all(app, "vdr-afk-force-off", Json::object());
    const Json hidden = {{"visible", false}, {"message", "PLAYER IS CURRENTLY AFK"}, {"style", "banner"}};
    (void)hide_overlay(app, kAfkBannerWindow, hidden);
}

}  // namespace vdr::overlay
