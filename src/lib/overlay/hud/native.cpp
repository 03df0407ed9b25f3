// The native steps that only the Ops HUD takes: its text input and its sweep at
// teardown, start and exit.
#include <map>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/native_helpers.hpp"

namespace vdr::overlay {

using native::WindowId;

void native_set_hud_text_input(bool on) {
    HUD_TEXT_INPUT.store(on);
    native::Session session;
    for (WindowId w : collect_own_windows_by_title(kOpsHudWindow.title)) {
        if (!on) {
            apply_noactivate_rule(w);
            continue;
        }
        // A window with the no-activate style doesn't take the keyboard on a click, so the style
        // goes before the window is raised and made foreground.
        if (native::window_has_noactivate(w)) native::window_set_noactivate(w, false);
        native::window_set_topmost(w, true);
        native::window_show(w);
        (void)native::set_foreground_window(w);
    }
}

void native_hide_hud_windows() {
    native::Session session;
    for (WindowId w : collect_own_windows_by_title(kOpsHudWindow.title)) hide_native_handle(w);
}

// The title search gives native ids and the layer gives labels; the map joins them by handle. With
// two titled windows and only one in the layer, both are hidden and one is closed.
void native_destroy_hud_windows(platform::App& app) {
    native::Session session;
    auto found = collect_own_windows_by_title(kOpsHudWindow.title);
    if (found.empty()) return;
    std::map<WindowId, platform::Window> layer_windows;
    for (const auto& label : platform::window_labels(app)) {
        platform::Window w{&app, label};
        // A layer window that yields no native handle can't be matched to an id, so it stays out
        // of the map.
        if (auto handle = platform::window_native_handle(w)) layer_windows.emplace(handle.value(), w);
    }
    for (WindowId id : found) {
        native::window_hide(id);
        if (auto it = layer_windows.find(id); it != layer_windows.end()) platform::window_close(it->second);
    }
}

}  // namespace vdr::overlay
