// Threads and the real clock.
#include "platform/threads.hpp"

#include <system_error>
#include <thread>

#include "platform/gtk/app_state.hpp"
#include "platform/worker_set.hpp"

namespace vdr::platform {

bool spawn_thread(std::function<void()> body) {
    try {
        // Detached, so nothing can join it later; false means the system could not start the
        // thread and the body never ran.
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

namespace {
// Built on first use, which C++ makes safe from several threads; starting and both ways of
// stopping must reach this same set.
WorkerSet& workers() {
    static WorkerSet set;
    return set;
}
}  // namespace

bool spawn_worker(std::function<void()> body) { return workers().start(std::move(body)); }

void stop_and_join_workers() { workers().stop_and_join(); }

namespace gtk {
void stop_workers_within(std::chrono::milliseconds limit) { workers().stop_and_join_within(limit); }
}  // namespace gtk

void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

std::uint64_t now_millis() {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // A clock set before 1970 gives a negative count, which the unsigned cast would turn into a
    // huge time: -1 would become 2^64 - 1.
    return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

}  // namespace vdr::platform
