/*
 * Runs the shared life of an overlay window: build on first use, wait until it exists, publish the
 * status, show, place, and later hide. The window's generation ties these together: a show
 * remembers it when requested, and a hide bumps it, which voids the waiting show and its delayed
 * placements. What differs between windows comes in through the hooks of the build and show
 * descriptions.
 */
#include "lib/overlay/overlay_window.hpp"

#include "lib/overlay/above_game.hpp"
#include "lib/overlay/deferred.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"
#include "platform/debug_log.hpp"

namespace vdr::overlay {

namespace {
std::optional<platform::Window> hide_after(platform::App& app, const OverlayWindow& window,
                                           const platform::Json* status) {
    // Bumped before the lookup, so a hide voids a show that is still waiting even when its window
    // does not exist yet.
    window.generation->bump();
    auto w = platform::get_window(app, window.label);
    if (!w) return std::nullopt;
    // The page gets its last status while the window is still up.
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
    o.shown_once_drawn = true;
    return o;
}

platform::WindowOptions transparent_overlay_options(platform::App& app, const OverlayWindow& window) {
    platform::WindowOptions o = overlay_builder_options(app, window);
    o.transparent = true;
    o.background = platform::Rgba{0, 0, 0, 0};
    return o;
}

bool build_overlay_once(platform::App& app, const OverlayWindow& window, const OverlayBuild& build) {
    // False covers both an existing window and a failed build; only a build made now gives true.
    if (platform::get_window(app, window.label)) return false;
    const platform::WindowOptions options = build.options(app);
    if (build.before) build.before(options);
    auto built = platform::build_window(app, options);
    if (!built) {
        platform::append_debug_log(std::string(build.failed_log));
        return false;
    }
    if (!build.built_log.empty()) platform::append_debug_log(std::string(build.built_log));
    platform::window_set_ignore_cursor_events(built.value(), build.click_through());
    // Non-activating before its first show: some window managers read part of it
    // only when they take the window on (xfwm4 keeps offering the focus to a
    // window that asked for it then), so a click would give it the keyboard.
    if (!options.focused && !options.visible)
        if (auto handle = own_window_handle(built.value())) apply_noactivate_rule(*handle);
    watch_game_window(app);
    own_by_game(built.value());
    if (build.after) build.after(app, built.value());
    return true;
}

void present_overlay(platform::App& app, const OverlayWindow& window, const OverlayShow& show,
                     const platform::Window& w, const platform::Json& status) {
    // A rectangle hook may return nothing for a given status; the window then keeps its size and
    // falls back to its own placement hook, if it has one.
    const std::optional<OverlayRect> rect = show.rect ? show.rect(status) : std::nullopt;
    if (rect) platform::window_set_size(w, rect->logical_width, rect->logical_height);
    if (show.keep_above) {
        platform::window_set_always_on_top(w, true);
        platform::window_unminimize(w);
    }
    if (show.before_show) show.before_show(w, status);
    platform::window_show(w);
    if (show.after_show) show.after_show(w);

    std::function<void(platform::App&)> place_step;
    if (rect) {
        place_step = DeferredPlacementJob{window.title, rect->physical(), show.noactivate_after_place};
    } else if (show.place) {
        place_step = [&window, place = show.place](platform::App& a) {
            // Looked up again by label, because the window may be gone when a delayed placement
            // comes due.
            if (auto again = platform::get_window(a, window.label)) place(*again);
        };
    } else {
        return;
    }
    // A refusal here skips only the immediate placement. The delayed ones are still posted and ask
    // again when due.
    if (!show.placing_wanted || show.placing_wanted()) {
        if (rect) place_step(app);
        else show.place(w);
    }
    if (!show.settle.empty()) {
        std::function<bool()> wanted;
        if (show.placing_wanted) wanted = show.placing_wanted;
        after_show_at(app, window, show.settle, std::move(wanted), place_step);
    }
}

void show_overlay(platform::App& app, const OverlayWindow& window, const OverlayShow& show,
                  const platform::Json& status) {
    (void)build_overlay_once(app, window, show.build);
    // A hide that comes while the window is awaited wins as well.
    when_window_exists(
        app, window,
        [&window, &show, status, shown = still_shown_since(*window.generation)](platform::App& a,
                                                                               const platform::Window& w) {
            if (!shown()) return;
            publish_to_overlay(a, w, window, status);
            if (show.after_publish) show.after_publish(w);
            present_overlay(a, window, show, w, status);
            if (show.after_place) show.after_place(w, status);
        },
        [&show](platform::App&) { platform::append_debug_log(std::string(show.missing_log)); });
}

void after_show_at(platform::App& app, const OverlayWindow& window, Delays delays, std::function<bool()> wanted,
                   const std::function<void(platform::App&)>& step) {
    // Noted once for all the delays: with 40, 120 and 280 ms, a hide at 100 ms lets the first step
    // run and voids the other two.
    auto still_wanted = [shown = still_shown_since(*window.generation), wanted = std::move(wanted)] {
        return shown() && (!wanted || wanted());
    };
    for (auto delay : delays) post_later(app, delay, still_wanted, step);
}

std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window) {
    return hide_after(app, window, nullptr);
}

std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window,
                                             const platform::Json& status) {
    return hide_after(app, window, &status);
}

}  // namespace vdr::overlay
