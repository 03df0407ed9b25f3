// Switching the AFK state off at exit: the control panel is told, and a banner
// that exists is handed its hidden status and hidden. Whatever a show still has
// pending is void from here on.
#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/window.hpp"

namespace vdr::overlay {

void afk_force_off(App& app) {
    platform::emit_to_all(app, "vdr-afk-force-off", Json::object());
    const Json hidden = {{"visible", false}, {"message", "PLAYER IS CURRENTLY AFK"}, {"style", "banner"}};
    (void)hide_overlay(app, kAfkBannerWindow, hidden);
}

}  // namespace vdr::overlay
