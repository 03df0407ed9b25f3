// The toast's command body, its deferred show, its build and its placement.
#include <algorithm>
#include <array>
#include <string>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "lib/shell/debug_log.hpp"

namespace vdr::overlay {

namespace {

constexpr double kToastWidth = 420;
constexpr double kToastHeight = 120;
constexpr double kToastMargin = 16;

bool is_visible(const Json& status) {
    if (!status.is_object()) return false;
    auto it = status.find("visible");
    return it != status.end() && it->is_boolean() && it->get<bool>();
}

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

// The window manager may still be mapping the window when the first placement
// runs, so the same rectangle is applied again a little later, unless a hide
// came meanwhile.
void place_mox_toast_window(platform::App& app, const platform::Window& toast) {
    const OverlayRect rect = mox_toast_rect(read_screen_model());
    platform::window_set_size(toast, rect.logical_width, rect.logical_height);
    platform::window_set_always_on_top(toast, true);
    platform::window_unminimize(toast);
    platform::window_show(toast);
    (void)native_place_window(kMoxToastWindow.title, rect.physical());
    for (std::uint64_t delay : {40u, 120u, 280u}) {
        const DeferredPlacementJob job{delay, rect.x, rect.y, rect.width, rect.height};
        native_place_later(app, std::string(kMoxToastWindow.title), job, false,
                           still_shown_since(MOX_TOAST_GENERATION));
    }
}

// A posted task always shows its status; only a hide that came since voids it,
// also while the task still waits for the window.
void mox_toast_show_task(platform::App& app, const Json& status) {
    build_overlay_once(app, kMoxToastWindow, mox_toast_window_options, "create mox toast", true);
    when_window_exists(
        app, kMoxToastWindow,
        [status, shown = still_shown_since(MOX_TOAST_GENERATION)](platform::App& a, const platform::Window& toast) {
            if (!shown()) return;
            publish_to_overlay(a, toast, kMoxToastWindow, status);
            platform::window_set_ignore_cursor_events(toast, true);
            place_mox_toast_window(a, toast);
        },
        [](platform::App&) { shell::append_debug_log("mox_toast: missing after wait"); });
}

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
    if (is_visible(status)) {
        show_deferred(app, kMoxToastWindow, [status](platform::App& a) { mox_toast_show_task(a, status); });
        return ok_status();
    }
    if (auto toast = platform::get_window(app, kMoxToastWindow.label))
        publish_to_overlay(app, *toast, kMoxToastWindow, status);
    (void)hide_overlay(app, kMoxToastWindow);
    return ok_status();
}

}  // namespace vdr::overlay
