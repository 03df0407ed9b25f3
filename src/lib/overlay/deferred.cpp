#include "lib/overlay/deferred.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/threads.hpp"

namespace vdr::overlay {

void spawn_or_abort(std::function<void()> body) {
    if (platform::spawn_thread(std::move(body))) return;
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
}

void post_later(platform::App& app, std::chrono::milliseconds delay, std::function<bool()> still_wanted,
                std::function<void(platform::App&)> task) {
    platform::App* handle = &app;
    spawn_or_abort([handle, delay, still_wanted = std::move(still_wanted), task = std::move(task)]() mutable {
        platform::sleep_for(delay);
        if (!still_wanted()) return;
        (void)platform::post_to_main_thread(
            *handle, [still_wanted = std::move(still_wanted), task = std::move(task)](platform::App& a) {
                if (still_wanted()) task(a);
            });
    });
}

std::optional<platform::Window> wait_for_window(platform::App& app, std::string_view label, int rounds,
                                                std::chrono::milliseconds pause) {
    for (int i = 0; i < rounds; ++i) {
        if (auto w = platform::get_window(app, label)) return w;
        platform::sleep_for(pause);
    }
    return std::nullopt;
}

void wait_until_gone(platform::App& app, std::string_view label, int rounds, std::chrono::milliseconds pause) {
    for (int i = 0; i < rounds; ++i) {
        if (!platform::get_window(app, label)) return;
        platform::sleep_for(pause);
    }
}

}  // namespace vdr::overlay
