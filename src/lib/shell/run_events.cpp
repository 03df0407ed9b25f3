/*
 * Handles the tray and the run events so that the main window outlives its close button. A close
 * request for it is turned into a hide or a minimise, and a left click on the icon or the "show"
 * item brings it back through show_main_window. The "quit" item asks the platform to exit with
 * code 0.
 */
#include "lib/shell/run_events.hpp"
#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/hud/commands.hpp"


namespace vdr::shell {

using platform::App;
using platform::RunEventKind;

void show_main_window(App& app) {
    auto main = platform::get_window(app, "main");
    if (!main) return;
    platform::window_set_always_on_top(*main, false);
    platform::window_unminimize(*main);
    platform::window_show(*main);
    platform::window_set_focus(*main);
}

void tray_menu_event_handler(App& app, const std::string& item_id) {
    if (item_id == "show") show_main_window(app);
    else if (item_id == "quit") platform::exit_app(app, 0);
}

void tray_icon_event_handler(App& app, const platform::TrayIconEvent& event) {
    using E = platform::TrayIconEvent;
    // Acting only on the release makes a press and its release count as one click.
    if (event.kind == E::Kind::Click && event.button == E::Button::Left && event.state == E::State::Up)
        show_main_window(app);
}

void handle_run_event(App& app, platform::RunEvent& event) {
    switch (event.kind) {
        case RunEventKind::ExitRequested:
        // Should one exit raise both events, the two calls below run twice.
        case RunEventKind::Exit:
            overlay::afk_force_off(app);
            overlay::close_hud_at_exit(app);
            break;
        case RunEventKind::CloseRequested:
            if (event.label != "main") break;
            // Set before the window is looked up, so the close is held back even if the lookup
            // finds none.
            event.prevent = true;
            if (auto main = platform::get_window(app, "main")) {
                // Without our icon on a host a hidden control panel could never
                // come back, so it is only minimised then.
                if (platform::tray_icon_shown(app)) platform::window_hide(*main);
                else platform::window_minimize(*main);
            }
            break;
        case RunEventKind::Ready:
            break;
    }
}

}  // namespace vdr::shell
