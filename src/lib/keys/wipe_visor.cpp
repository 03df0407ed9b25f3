#include "lib/keys/wipe_visor.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "lib/keys/game_window.hpp"
#include "platform/native.hpp"
#include "platform/threads.hpp"

namespace vdr::keys {
namespace {

using namespace std::chrono_literals;

struct Stroke {
    std::chrono::milliseconds pause;
    native::Key key;
    bool press;
};

// The game's visor-wipe binding, with the pauses the game needs to see each event.
constexpr Stroke kWipeVisor[] = {
    {120ms, native::Key::LeftAlt, true},
    {60ms, native::Key::X, true},
    {100ms, native::Key::X, false},
    {50ms, native::Key::LeftAlt, false},
};

// Releases, on the way out, every key pressed and not yet released, so that a
// keystroke cut short never leaves Left-Alt held down on the user's desktop.
class HeldKeys {
public:
    HeldKeys() = default;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    ~HeldKeys() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            try {
                native::send_key(*it, false);
            } catch (...) {
                // Nothing more can be done for this key; the others still go up.
            }
        }
    }
    void pressing(native::Key k) { held_.push_back(k); }
    void released(native::Key k) { std::erase(held_, k); }

private:
    std::vector<native::Key> held_;
};

void type_wipe_visor() {
    HeldKeys held;
    for (const Stroke& s : kWipeVisor) {
        platform::sleep_for(s.pause);
        // A key the system drops is lost without a report; the answer stays null.
        if (s.press) {
            held.pressing(s.key);
            native::send_key(s.key, true);
        } else {
            native::send_key(s.key, false);
            held.released(s.key);
        }
    }
}

}  // namespace

Status vdr_send_wipe_visor() {
    native::Session session;
    const native::WindowId target = find_game_window();
    if (target == 0) return fail("voidreach_not_found");
    if (!native::keys_available()) return fail("keystrokes_unavailable");
    // Whether the request took effect is judged below, by the window that ends up
    // in the foreground: any game window there will do.
    native::set_foreground_window(target);
    if (game_window_score(native::foreground_window()) == 0) return fail("voidreach_not_focused");
    type_wipe_visor();
    return ok_status();
}

}  // namespace vdr::keys
