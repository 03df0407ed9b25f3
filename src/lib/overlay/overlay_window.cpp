#include "lib/overlay/overlay_window.hpp"

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {
constexpr int kWaitRounds = 100;
constexpr auto kWaitPause = 100ms;

std::optional<platform::Window> hide_after(platform::App& app, const OverlayWindow& window,
                                           const platform::Json* status) {
    window.generation->bump();
    auto w = platform::get_window(app, window.label);
    if (!w) return std::nullopt;
    if (status) publish_to_overlay(app, *w, window, *status);
    (void)native_hide_window(*w);
    platform::window_hide(*w);
    return w;
}
}  // namespace

platform::WindowOptions overlay_builder_options(platform::App& app, const OverlayWindow& window) {
    platform::WindowOptions o;
    o.label = std::string(window.label);
    o.page = std::string(window.page);
    o.title = std::string(window.title);
    o.https_scheme = main_window_uses_https(app);
    o.visible = false;
    o.focused = false;
    o.decorations = false;
    o.shadow = false;
    o.always_on_top = true;
    o.skip_taskbar = true;
    return o;
}

void build_overlay_once(platform::App& app, const OverlayWindow& window,
                        const std::function<platform::WindowOptions(platform::App&)>& options,
                        std::string_view what, bool click_through) {
    if (platform::get_window(app, window.label)) return;
    auto built = platform::build_window(app, options(app));
    platform::append_debug_log(std::string(what) + (built ? ": window built ok" : ": FAILED"));
    if (built) platform::window_set_ignore_cursor_events(built.value(), click_through);
}

void show_deferred(platform::App& app, const OverlayWindow& window, std::function<void(platform::App&)> task) {
    post_later(app, 40ms, still_shown_since(*window.generation), std::move(task));
}

void after_show_at(platform::App& app, const OverlayWindow& window,
                   std::initializer_list<std::chrono::milliseconds> delays, std::function<bool()> wanted,
                   const std::function<void(platform::App&)>& step) {
    post_at_each(
        app, delays,
        [shown = still_shown_since(*window.generation), wanted = std::move(wanted)] { return shown() && wanted(); },
        step);
}

void when_window_exists(platform::App& app, const OverlayWindow& window,
                        std::function<void(platform::App&, const platform::Window&)> found,
                        std::function<void(platform::App&)> missing) {
    wait_for_window(app, std::string(window.label), kWaitRounds, kWaitPause, std::move(found), std::move(missing));
}

std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window) {
    return hide_after(app, window, nullptr);
}

std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window,
                                             const platform::Json& status) {
    return hide_after(app, window, &status);
}

}  // namespace vdr::overlay
