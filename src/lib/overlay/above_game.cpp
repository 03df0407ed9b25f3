#include "lib/overlay/above_game.hpp"

#include <chrono>

#include "lib/keys/game_window.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "platform/native.hpp"
#include "platform/threads.hpp"

namespace vdr::overlay {

namespace {

using namespace std::chrono_literals;

// A window manager that has forgotten an owner (its window was taken on anew)
// reads an owner set again only a while after the old one was deleted: KWin
// needs about 0.3 s, openbox none.
constexpr auto kOwnAgainAfter = 400ms;

// Touched on the main thread only: the follower's notices, the builds and the
// delayed step all run there.
struct GameWatch {
    bool following = false;
    native::ClientWindow game;  // id 0: none
    // The window the overlays are owned by now; 0 while none, also between
    // dropping an owner and owning them again.
    native::WindowId owner = 0;
    std::optional<std::uint64_t> dropped_at;  // when an owner was last dropped
    std::uint64_t plan = 0;                   // a later change voids a pending step
};
GameWatch WATCH;

void set_owner(const platform::Window& w, native::WindowId game) {
    if (auto id = platform::window_native_handle(w); id && id.value() != 0)
        (void)native::window_set_owner(id.value(), game);
}

void own_all(platform::App& app, native::WindowId owner) {
    WATCH.owner = owner;
    native::Session session;
    for (const OverlayWindow* overlay : overlay_windows())
        if (auto w = platform::get_window(app, overlay->label)) set_owner(*w, owner);
}

// The game's window owns the overlays as soon as the manager reads it.
void own_by_game_when_read(platform::App& app, std::uint64_t plan) {
    const std::uint64_t now = platform::now_millis();
    const std::uint64_t wait = static_cast<std::uint64_t>(kOwnAgainAfter.count());
    if (!WATCH.dropped_at || now - *WATCH.dropped_at >= wait) {
        own_all(app, WATCH.game.id);
        return;
    }
    (void)platform::post_to_main_thread_after(app, std::chrono::milliseconds(*WATCH.dropped_at + wait - now),
                                              [plan](platform::App& a) {
                                                  if (WATCH.plan == plan) own_all(a, WATCH.game.id);
                                              });
}

void on_client_change(platform::App& app) {
    const native::ClientWindow found =
        keys::find_game_program_window(native::followed_client_windows(), WATCH.game.id).value_or(native::ClientWindow{});
    if (found.id == WATCH.game.id && found.managed_round == WATCH.game.managed_round) return;
    WATCH.game = found;
    const std::uint64_t plan = ++WATCH.plan;
    // The owner the manager knew is gone or forgotten (a remap, a new window
    // with its id): the link is dropped, and made anew once the manager reads it.
    if (WATCH.owner != 0) {
        own_all(app, 0);
        WATCH.dropped_at = platform::now_millis();
    }
    if (found.id != 0) own_by_game_when_read(app, plan);
}

}  // namespace

void watch_game_window(platform::App& app) {
    if (WATCH.following) return;
    WATCH.following = true;
    native::follow_client_windows([&app] { on_client_change(app); });
    on_client_change(app);
}

void own_by_game(const platform::Window& w) { set_owner(w, WATCH.owner); }

void reset_game_watch() {
    if (WATCH.following) native::follow_client_windows({});
    WATCH = GameWatch{};
}

}  // namespace vdr::overlay
