// The layout editor's commands: open builds the window when it is missing, hands it
// the payload and shows it over the whole primary monitor; close destroys it, so
// the next open builds a new one. The payload is the control panel's and goes to
// the page whole; nothing of it is read here.
#include "lib/overlay/layout_editor/window.hpp"
#include "lib/overlay/layout_editor/commands.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"

namespace vdr::overlay {

namespace {

native::Rect whole_screen(const ScreenModel& screen) {
    return native::Rect{screen.origin_x, screen.origin_y, screen.width, screen.height};
}

void place_over_whole_screen(const platform::Window&) {
    (void)native_place_window(kLayoutEditorWindow.title, whole_screen(read_screen_model()));
}

// The editor is built visible and above; each show brings it up with the keyboard.
const OverlayShow kEditorShow{
    .build = {.options = [](App& app) { return layout_editor_options(app, read_screen_model()); },
              .built_log = "",
              .failed_log = "create layout editor: FAILED",
              .click_through = [] { return false; },
              .after = [](App&, const platform::Window& editor) { place_over_whole_screen(editor); }},
    .missing_log = "layout_editor: missing after wait",
    .keep_above = false,
    .place = place_over_whole_screen,
    .after_show = [](const platform::Window& editor) { platform::window_set_focus(editor); },
};

}  // namespace

platform::WindowOptions layout_editor_options(App& app, const ScreenModel& screen) {
    const double factor = screen.floored_factor();
    platform::WindowOptions o = transparent_overlay_options(app, kLayoutEditorWindow);
    // The whole screen and no more, however small it is at the factor.
    o.inner_size = std::array<double, 2>{screen.width / factor, screen.height / factor};
    o.position = std::array<double, 2>{screen.origin_x / factor, screen.origin_y / factor};
    o.resizable = false;
    o.visible = true;
    o.focused = true;
    o.skip_taskbar = false;
    return o;
}

Status vdr_layout_editor_open(App& app, const Json& payload) {
    show_deferred(app, kLayoutEditorWindow,
                  [payload](App& a) { show_overlay(a, kLayoutEditorWindow, kEditorShow, payload); });
    return ok_status();
}

// A close also voids an open still waiting for its task, so the editor never comes
// up after the user has ended the edit.
Status vdr_layout_editor_close(App& app) {
    if (auto editor = hide_overlay(app, kLayoutEditorWindow)) platform::window_close(*editor);
    return ok_status();
}

}  // namespace vdr::overlay
