// The fake desktop behind native.hpp: windows of this process and of others,
// their stacking, the foreground, the screen and the keyboard.
#include <algorithm>
#include <cmath>

#include "platform/native.hpp"
#include "platform/sim/layer.hpp"

namespace vdr::sim {

native::WindowId add_fake_locked(State& s, FakeWindow w) {
    // An id of 0 asks for a fresh one, and an id already in use is replaced too, so an existing
    // window is not overwritten. Callers must use the returned id.
    if (w.id == 0 || s.fakes.contains(w.id)) w.id = s.next_id++;
    w.managed_round = ++s.last_round;
    s.fakes[w.id] = w;
    // The front of the list is the top of the stack, so a new window starts above the others.
    s.stacking.insert(s.stacking.begin(), w.id);
    tell_follower_locked(s);
    return w.id;
}

void erase_fake_locked(State& s, native::WindowId id) {
    s.fakes.erase(id);
    s.owner_deleted_at.erase(id);
    // The stacking list may name only windows that exist: followed_client_windows looks its ids up
    // with at(), which throws on a leftover.
    std::erase(s.stacking, id);
    if (s.foreground == id) s.foreground = 0;
    tell_follower_locked(s);
}

void tell_follower_locked(State& s) {
    // Several changes before the main thread gets round to it lead to one call, since
    // follower_told stays set while a notice is queued. The lock is already held, so the notice
    // goes straight to the queue; on_main_thread_do would lock again.
    if (!s.client_follower || s.follower_told) return;
    s.follower_told = true;
    s.queue.push_back([] {
        std::function<void()> told;
        {
            auto st = state();
            std::lock_guard<std::mutex> g(st->m);
            // Cleared before the call, so a change made by the follower itself queues another
            // notice.
            st->follower_told = false;
            told = st->client_follower;
        }
        // Called after the lock is released, because a follower that reads followed_client_windows
        // needs it.
        if (told) told();
    });
    s.cv.notify_all();
}

void raise_locked(State& s, native::WindowId id) {
    auto it = std::find(s.stacking.begin(), s.stacking.end(), id);
    if (it == s.stacking.end()) return;
    s.stacking.erase(it);
    s.stacking.insert(s.stacking.begin(), id);
}

void set_screen(native::Rect primary, std::uint32_t dpi) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->monitors = {primary};
    // Resets the index along with the list, so an earlier choice cannot point elsewhere.
    // set_monitors, in contrast, leaves the DPI as it was.
    s->primary = 0;
    s->dpi = dpi;
}

void set_monitors(std::vector<native::Rect> monitors, std::optional<std::size_t> primary) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->monitors = std::move(monitors);
    s->primary = primary;
}

void set_toolkit_scale(int scale) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->toolkit_scale = scale;
}

native::WindowId add_foreign_window(FakeWindow w) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return add_fake_locked(*s, std::move(w));
}

void remove_foreign_window(native::WindowId id) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    erase_fake_locked(*s, id);
}

void remap_foreign_window(native::WindowId id) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->fakes.find(id);
    if (it == s->fakes.end()) return;
    // A new round marks a new mapping under the same id. A window linked while its owner was at
    // round 4 keeps 4 as its owner_round when the owner moves to 7, so the two can be told apart.
    it->second.managed_round = ++s->last_round;
    tell_follower_locked(*s);
}

namespace {
// As the manager treats an owner's windows: they go where it goes.
template <class F>
void with_owned(State& s, native::WindowId id, F fn) {
    for (auto& [other, f] : s.fakes)
        if (other == id || f.owner == id) fn(f);
}
}  // namespace

void minimise_foreign_window(native::WindowId id) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    with_owned(*s, id, [](FakeWindow& f) {
        // A hidden window is left as it is.
        if (f.visible) f.minimised = true;
    });
}

void move_foreign_window_to_desktop(native::WindowId id, int desktop) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    with_owned(*s, id, [desktop](FakeWindow& f) { f.desktop = desktop; });
}

std::optional<FakeWindow> fake_window(native::WindowId id) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->fakes.find(id);
    if (it == s->fakes.end()) return std::nullopt;
    return it->second;
}

void set_foreground(native::WindowId id) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    // Sets the foreground without a check and without raising, unlike set_foreground_window, which
    // needs a known window that accepts focus.
    s->foreground = id;
}

void set_keys_available(bool on) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->keys = on;
}

}  // namespace vdr::sim

namespace vdr::native {

using sim::state;

namespace {
// A native map of a hidden window: the window manager takes it on without the
// layer's options.
void map_natively(sim::FakeWindow& f) {
    // Must come before visible is set: only a window that was hidden gets its taskbar entry from
    // this, and one already shown keeps its setting.
    if (!f.visible) f.in_taskbar = true;
    f.visible = true;
}

template <class T, class F>
T with_fake(WindowId w, T fallback, F fn) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->fakes.find(w);
    if (it == s->fakes.end()) return fallback;
    return fn(*s, it->second);
}

void record_native(sim::State& s, sim::OpKind kind, const sim::FakeWindow& f, std::string detail = {}) {
    // Writes to the list directly because the caller holds the lock that sim::record would take.
    // The target is the window's title, not its id.
    s.ops.push_back(sim::Op{kind, f.title, std::move(detail), s.now});
}
}  // namespace

std::uint32_t current_process_id() { return sim::kOwnPid; }

std::optional<std::string> process_image_path(std::uint32_t pid) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    for (auto& [id, f] : s->fakes)
        if (f.pid == pid && !f.image_path.empty()) return f.image_path;
    return std::nullopt;
}

std::vector<WindowId> top_level_windows() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->stacking;
}

std::optional<std::uint32_t> window_process_id(WindowId w) {
    return with_fake<std::optional<std::uint32_t>>(w, std::nullopt, [](auto&, auto& f) { return f.pid; });
}

std::optional<std::string> window_text(WindowId w) {
    return with_fake<std::optional<std::string>>(w, std::nullopt, [](auto&, auto& f) { return f.title; });
}

std::optional<Rect> window_rect(WindowId w) {
    return with_fake<std::optional<Rect>>(w, std::nullopt, [](auto&, auto& f) { return f.rect; });
}

bool window_is_visible(WindowId w) {
    return with_fake(w, false, [](auto&, auto& f) { return f.visible; });
}

WindowId window_owner(WindowId w) {
    return with_fake<WindowId>(w, 0, [](auto&, auto& f) { return f.owner; });
}

bool window_has_noactivate(WindowId w) {
    return with_fake(w, false, [](auto&, auto& f) { return f.noactivate; });
}

void window_set_noactivate(WindowId w, bool on) {
    with_fake(w, 0, [on](auto& s, auto& f) {
        f.noactivate = on;
        record_native(s, sim::OpKind::NativeNoactivate, f, on ? "true" : "false");
        return 0;
    });
}

void window_set_topmost(WindowId w, bool on) {
    with_fake(w, 0, [on](auto& s, auto& f) {
        f.topmost = on;
        record_native(s, sim::OpKind::NativeTopmost, f, on ? "true" : "false");
        return 0;
    });
}

bool window_set_owner(WindowId w, WindowId owner) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->fakes.find(w);
    // An owner of 0 means none and is accepted; a window cannot own itself, and any other owner
    // must exist.
    if (it == s->fakes.end() || owner == w || (owner != 0 && !s->fakes.contains(owner))) return false;
    sim::FakeWindow& f = it->second;
    // Setting the same owner again succeeds without a record, a notice or a change of rounds.
    if (f.owner == owner) return true;
    // Leaving an owner, whether for another or for none, restores the window and brings it to the
    // current desktop.
    if (f.owner != 0) {
        f.minimised = false;
        f.desktop = s->current_desktop;
    }
    const auto deleted = s->owner_deleted_at.find(w);
    // Tells whether the new owner is taken in at once. It is when an owner is replaced directly,
    // when none was ever removed, or when at least kOwnerRelinkMs has passed since the removal.
    // After a removal at 1000, a link at 1000 + kOwnerRelinkMs - 1 is not read. This must be
    // worked out before f.owner is overwritten.
    const bool read = f.owner != 0 || deleted == s->owner_deleted_at.end() ||
                      s->now - deleted->second >= sim::kOwnerRelinkMs;
    f.owner = owner;
    // Keeps the round the owner had at the time of linking, or 0 when there is no owner or the
    // link was not read.
    f.owner_round = owner != 0 && read ? s->fakes.at(owner).managed_round : 0;
    if (owner == 0) s->owner_deleted_at[w] = s->now;
    record_native(*s, sim::OpKind::NativeOwner, f, owner ? std::to_string(owner) : "none");
    sim::tell_follower_locked(*s);
    return true;
}

void follow_client_windows(std::function<void()> changed) {
    auto s = state();
    if (!s) return;  // the simulation has ended
    std::lock_guard<std::mutex> g(s->m);
    // Only stores the function; it is first called after a later change. An empty one ends the
    // following, and followed_client_windows then answers an empty list.
    s->client_follower = std::move(changed);
}

std::vector<ClientWindow> followed_client_windows() {
    auto s = state();
    std::vector<ClientWindow> out;
    if (!s) return out;
    std::lock_guard<std::mutex> g(s->m);
    if (!s->client_follower) return out;
    for (WindowId id : s->stacking) {
        const sim::FakeWindow& f = s->fakes.at(id);
        // Hidden windows are left out, and the rest keep the stacking order, topmost first.
        if (!f.visible) continue;
        ClientWindow c;
        c.id = id;
        c.managed_round = f.managed_round;
        // A pid of 0 or an empty path means unknown, so the field keeps its default.
        if (f.pid != 0) c.pid = f.pid;
        if (!f.image_path.empty()) c.program = f.image_path;
        c.owner = f.owner;
        out.push_back(std::move(c));
    }
    return out;
}

void window_show(WindowId w) {
    with_fake(w, 0, [](auto& s, auto& f) {
        map_natively(f);
        record_native(s, sim::OpKind::NativeShow, f);
        return 0;
    });
}

void window_hide(WindowId w) {
    with_fake(w, 0, [](auto& s, auto& f) {
        f.visible = false;
        record_native(s, sim::OpKind::NativeHide, f);
        return 0;
    });
}

bool window_place(WindowId w, const Rect& r) {
    return with_fake(w, false, [&r](auto& s, auto& f) {
        f.rect = r;
        // Placing a hidden window also shows it, with the same taskbar effect as window_show.
        map_natively(f);
        record_native(s, sim::OpKind::NativePlace, f,
                      std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) +
                          "x" + std::to_string(r.height));
        return true;
    });
}

void window_raise(WindowId w) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    // Changes the order alone: the foreground stays, nothing is recorded, and an unknown id does
    // nothing.
    sim::raise_locked(*s, w);
}

WindowId foreground_window() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->foreground;
}

bool set_foreground_window(WindowId w) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->fakes.find(w);
    // A refusal leaves both the foreground and the stacking unchanged.
    if (it == s->fakes.end() || !it->second.accepts_focus) return false;
    s->foreground = w;
    sim::raise_locked(*s, w);
    return true;
}

bool keys_available() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->keys;
}

bool send_key(Key key, bool press) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    // Without a keyboard nothing is recorded, so the operation list holds only keys that were
    // sent.
    if (!s->keys) return false;
    std::string name = key == Key::LeftAlt ? "Alt_L" : "x";
    s->ops.push_back(sim::Op{sim::OpKind::Key, name, press ? "down" : "up", s->now});
    return true;
}

// As the desktop answers them: from the layer's primary monitor and scale.
Rect primary_screen() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return sim::primary_monitor_rect(*s);
}

std::uint32_t system_dpi() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    // 96 DPI stands for a scale of 1, so 1.25 gives 120 and 1.5 gives 144. Rounding keeps a
    // product just below a whole number from being cut down by one.
    return static_cast<std::uint32_t>(std::lround(96.0 * sim::scale_of(*s)));
}

}  // namespace vdr::native

namespace vdr::native {
// The simulation has no connection to share.
Session::Session() = default;
Session::~Session() = default;
}  // namespace vdr::native
