// Switching the AFK state off at exit: the control panel is told, and a banner
// that exists is handed its hidden status and hidden.
#include "lib/overlay/commands.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"

namespace vdr::overlay {

void afk_force_off(App& app) {
    platform::emit_to_all(app, "vdr-afk-force-off", Json::object());
    auto banner = platform::get_window(app, kAfkBannerWindow.label);
    if (!banner) return;
    const Json status = {{"visible", false}, {"message", "PLAYER IS CURRENTLY AFK"}, {"style", "banner"}};
    publish_to_overlay(app, *banner, kAfkBannerWindow, status);
    (void)native_hide_window(*banner);
    platform::window_hide(*banner);
}

}  // namespace vdr::overlay
