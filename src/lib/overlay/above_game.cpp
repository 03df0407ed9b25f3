#include "lib/overlay/above_game.hpp"

#include <atomic>
#include <chrono>

#include "lib/keys/game_window.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

namespace {

using namespace std::chrono_literals;

// Often enough that an overlay is back over a game that has just started, rare
// enough that the search costs nothing worth measuring.
constexpr auto kLookAgain = 1s;

std::atomic<native::WindowId> GAME_WINDOW{0};
// The look-out that runs; 0 while none does. A reset voids the one before it.
std::atomic<std::uint64_t> WATCH_ROUND{0};
std::atomic<std::uint64_t> LAST_ROUND{0};

void set_owner(const platform::Window& w, native::WindowId game) {
    if (auto id = platform::window_native_handle(w); id && id.value() != 0)
        (void)native::window_set_owner(id.value(), game);
}

void look(platform::App& app, std::uint64_t round) {
    if (WATCH_ROUND.load() != round) return;
    native::Session session;
    const native::WindowId game = keys::find_game_window();
    if (GAME_WINDOW.exchange(game) != game) {
        for (const OverlayWindow* overlay : overlay_windows())
            if (auto w = platform::get_window(app, overlay->label)) set_owner(*w, game);
    }
    (void)platform::post_to_main_thread_after(app, kLookAgain, [round](platform::App& a) { look(a, round); });
}

}  // namespace

void watch_game_window(platform::App& app) {
    std::uint64_t none = 0;
    const std::uint64_t round = ++LAST_ROUND;
    if (WATCH_ROUND.compare_exchange_strong(none, round)) look(app, round);
}

void own_by_game(const platform::Window& w) { set_owner(w, GAME_WINDOW.load()); }

void reset_game_watch() {
    WATCH_ROUND.store(0);
    GAME_WINDOW.store(0);
}

}  // namespace vdr::overlay
