// The toast's command body, its deferred show and its build (its place is in
// placement.cpp).
#include <array>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/status_fields.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"

namespace vdr::overlay {

namespace {

platform::WindowOptions mox_toast_window_options(platform::App& app) {
    platform::WindowOptions o = transparent_overlay_options(app, kMoxToastWindow);
    const OverlayRect rect = mox_toast_rect(read_screen_model());
    o.inner_size = std::array<double, 2>{rect.logical_width, rect.logical_height};
    o.resizable = false;
    o.on_page_load = replay_published_state_on_load(kMoxToastWindow);
    return o;
}

// A posted task always shows its status; only a hide that came since voids it,
// also while the task still waits for the window.
const OverlayShow kToastShow{
    .build = {.options = mox_toast_window_options,
              .built_log = "create mox toast: window built ok",
              .failed_log = "create mox toast: FAILED",
              .click_through = [] { return true; }},
    .missing_log = "mox_toast: missing after wait",
    .rect = [](const Json&) { return std::optional<OverlayRect>(mox_toast_rect(read_screen_model())); },
    .settle = kSettleSchedule,
    .after_publish = [](const platform::Window& toast) { platform::window_set_ignore_cursor_events(toast, true); },
};

}  // namespace

// A hidden status never builds the window; it reaches the page of one that
// exists, then hides it. Either way it voids what earlier shows still have
// pending, so a hide right after a show wins.
Status vdr_mox_toast_publish(App& app, const Json& status) {
    if (status_is_visible(status)) {
        show_deferred(app, kMoxToastWindow,
                      [status](platform::App& a) { show_overlay(a, kMoxToastWindow, kToastShow, status); });
        return ok_status();
    }
    if (auto toast = platform::get_window(app, kMoxToastWindow.label))
        publish_to_overlay(app, *toast, kMoxToastWindow, status);
    (void)hide_overlay(app, kMoxToastWindow);
    return ok_status();
}

}  // namespace vdr::overlay
