#pragma once
// The simulation's one process-wide record, shared by the layer, the clock and
// the fake desktop. Threads that the simulation started hold a reference, so a
// thread that outlives its test finds its state still there.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/app.hpp"
#include "platform/secrets.hpp"
#include "platform/window_shapes.hpp"
#include "platform/sim/sim.hpp"
#include "platform/worker_set.hpp"

namespace vdr::platform {
struct App {};  // the simulation's state is process-wide
}  // namespace vdr::platform

namespace vdr::sim {

// A script or an event that waits for the window's page to finish loading.
struct HeldDelivery {
    OpKind kind;  // Eval or Emit
    std::string detail;
};

struct SimWindow {
    platform::WindowOptions options;
    std::string url;
    // As on the desktop, scripts and events wait in `held` from the start of a load
    // until it has finished (at most kMaxHeldDeliveries, the oldest dropped first).
    bool loaded = false;
    std::vector<HeldDelivery> held;
    std::uint64_t load_requests = 0;  // native page loads asked for
    native::WindowId native = 0;
    bool ignore_cursor = false;
    // What the page last reported drawing, and the shapes the window has now.
    std::optional<std::vector<platform::DrawnBox>> drawn;
    platform::WindowShapes shapes;
};

struct Sleeper {
    std::uint64_t wake = 0;
    std::uint64_t seq = 0;
    bool released = false;
};

// A task for the main thread, queued once the virtual clock reaches `wake`.
struct Timer {
    std::uint64_t wake = 0;
    std::uint64_t seq = 0;
    std::function<void()> task;
};

struct State {
    std::mutex m;
    std::condition_variable cv;
    std::thread::id main_thread;
    bool ended = false;

    // clock and threads
    std::uint64_t now = 1'700'000'000'000;  // a fixed, plausible epoch time
    int running = 0;       // simulation threads that are not asleep
    int waiting_main = 0;  // of those, threads waiting for a main-thread answer
    std::uint64_t sleep_seq = 0;
    std::vector<Sleeper*> sleepers;
    std::vector<Timer> timers;
    std::deque<std::function<void()>> queue;
    platform::WorkerSet workers;  // counted in `running` while they run

    // the layer
    platform::App app;
    platform::AppBuilder builder;
    platform::AppContext context;
    platform::RunEventHandler on_event;
    std::map<std::string, SimWindow> windows;
    bool auto_load = true;
    std::set<std::string> failing_builds;
    bool ready_done = false;
    std::optional<int> exit_code;
    // The notification-area host on the bus, the icon's registration and whether
    // the icon was built for a host.
    bool tray_host = true;
    std::optional<platform::TrayOptions> tray;
    bool tray_built = false;

    // the record
    std::vector<Op> ops;

    // the fake desktop
    std::map<native::WindowId, FakeWindow> fakes;
    std::vector<native::WindowId> stacking;  // topmost first
    native::WindowId next_id = 0x400001;
    std::uint64_t last_round = 0;
    int current_desktop = 0;
    // When each window's owner was last deleted, on the virtual clock.
    std::map<native::WindowId, std::uint64_t> owner_deleted_at;
    // The follower of the client list and whether a notice to it is queued.
    std::function<void()> client_follower;
    bool follower_told = false;
    native::WindowId foreground = 0;
    // The monitors in the toolkit's order (physical pixels) and the one the display
    // names primary (none: an X server without a RandR primary output); the system
    // DPI (Xft.dpi, 0 when unset) and the toolkit's own scale (GDK_SCALE).
    std::vector<native::Rect> monitors{{0, 0, 1920, 1080}};
    std::optional<std::size_t> primary = 0;
    std::uint32_t dpi = 96;
    int toolkit_scale = 1;
    bool keys = true;
    // A compositing manager blends the windows (present at start).
    bool composited = true;

    // the desktop's Secret Service: whether one answers, and what it holds
    bool secret_service = true;
    std::map<std::string, std::string> secret_items;
    platform::UnprotectedSecrets unprotected;
};

inline constexpr std::uint32_t kOwnPid = 4242;
inline constexpr std::size_t kMaxHeldDeliveries = 64;

std::shared_ptr<State> state();
bool on_main(const State& s);

// Records an operation at the current virtual time. Takes the lock itself.
void record(OpKind kind, const std::string& target, const std::string& detail = {});

// Runs fn on the main thread: inline there, else queued (fire and forget).
void on_main_thread_do(std::function<void()> fn);
// Runs fn on the main thread and waits for it; false when the loop has ended.
bool on_main_thread_wait(std::function<void()> fn);

// Queues fn as a timer `ms` from now on the virtual clock; false once ended.
bool add_timer(std::uint64_t ms, std::function<void()> fn);

// Fake-desktop helpers used under the lock.
native::WindowId add_fake_locked(State& s, FakeWindow w);
void erase_fake_locked(State& s, native::WindowId id);
// Queues a notice to the client-list follower, once until it has run.
void tell_follower_locked(State& s);
void raise_locked(State& s, native::WindowId id);

}  // namespace vdr::sim
