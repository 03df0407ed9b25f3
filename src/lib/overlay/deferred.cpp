/*
 * Runs overlay work later through main-thread timers. A deferred show notes the window's
 * generation when posted and compares it again when the timer fires, so a hide in between drops
 * the task. Waiting for a window is a chain of such timers sharing one record of callbacks and
 * rounds left.
 */
#include "lib/overlay/deferred.hpp"

#include <memory>

namespace vdr::overlay {

std::function<bool()> still_shown_since(const RequestGeneration& generation) {
    // Holds the counter by reference and its present value by copy, so the counter must outlive
    // the returned test.
    return [&generation, at = generation.current()] { return generation.is_current(at); };
}

void post_later(platform::App& app, std::chrono::milliseconds delay, std::function<bool()> still_wanted,
                std::function<void(platform::App&)> task) {
    (void)platform::post_to_main_thread_after(
        app, delay, [still_wanted = std::move(still_wanted), task = std::move(task)](platform::App& a) {
            if (still_wanted()) task(a);
        });
}

namespace {

constexpr int kWaitRounds = 100;
constexpr auto kWaitPause = 100ms;

struct WindowWait {
    const OverlayWindow& window;
    int rounds_left;
    std::function<void(platform::App&, const platform::Window&)> found;
    std::function<void(platform::App&)> missing;
};

void look(platform::App& app, std::shared_ptr<WindowWait> wait) {
    if (auto w = platform::get_window(app, wait->window.label)) {
        wait->found(app, *w);
        return;
    }
    // Lookups fall at about 0, 100 and so on to 9900 ms; the hundredth miss sets last, so missing
    // runs near 10 s without another lookup.
    const bool last = --wait->rounds_left <= 0;
    (void)platform::post_to_main_thread_after(app, kWaitPause, [wait, last](platform::App& a) {
        if (last) wait->missing(a);
        else look(a, wait);
    });
}

}  // namespace

void show_deferred(platform::App& app, const OverlayWindow& window, std::function<void(platform::App&)> task) {
    post_later(app, 40ms, still_shown_since(*window.generation), std::move(task));
}

void when_window_exists(platform::App& app, const OverlayWindow& window,
                        std::function<void(platform::App&, const platform::Window&)> found,
                        std::function<void(platform::App&)> missing) {
    look(app, std::make_shared<WindowWait>(WindowWait{window, kWaitRounds, std::move(found), std::move(missing)}));
}

}  // namespace vdr::overlay
