#pragma once
// The notification-area icon's handlers, the run-event handler and the road
// back to the control panel.
#include <string>

#include "platform/app.hpp"

namespace vdr::shell {

void tray_menu_event_handler(platform::App& app, const std::string& item_id);
void tray_icon_event_handler(platform::App& app, const platform::TrayIconEvent& event);
void show_main_window(platform::App& app);
void handle_run_event(platform::App& app, platform::RunEvent& event);

}  // namespace vdr::shell
