// The toast's command body, its deferred show, its build and its placement.
#include <algorithm>
#include <array>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/status_fields.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"

namespace vdr::overlay {

namespace {

constexpr double kToastWidth = 420;
constexpr double kToastHeight = 120;
constexpr double kToastMargin = 16;

platform::WindowOptions mox_toast_window_options(platform::App& app) {
    platform::WindowOptions o = overlay_builder_options(app, kMoxToastWindow);
    const OverlayRect rect = mox_toast_rect(read_screen_model());
    o.inner_size = std::array<double, 2>{rect.logical_width, rect.logical_height};
    o.resizable = false;
    o.transparent = true;
    o.background = platform::Rgba{0, 0, 0, 0};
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

// Below 48 DPI the layer scales a logical pixel by less than the floor, so at
// 420 x 120 logical the window would be smaller than the rectangle, and below 33
// DPI too small for the window helpers to find it by its title: it would stay
// wherever the layer put it. The logical size grows by the floor's share.
OverlayRect mox_toast_rect(const ScreenModel& screen) {
    const double s = screen.floored_factor();
    const double grow = s / screen.factor;  // exactly 1 from 48 DPI on
    OverlayRect r;
    r.logical_width = kToastWidth * grow;
    r.logical_height = kToastHeight * grow;
    r.width = physical_length(kToastWidth, s);
    r.height = physical_length(kToastHeight, s);
    const std::int32_t m = physical_length(kToastMargin, s);
    r.x = saturate_i32(std::int64_t{screen.origin_x} +
                       std::max(saturate_i32(std::int64_t{screen.width} - r.width - m), m));
    r.y = saturate_i32(std::int64_t{screen.origin_y} + m);
    return r;
}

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
