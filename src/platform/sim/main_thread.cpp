// Tasks for the simulation's main thread, at once or on the virtual clock.
#include "platform/sim/layer.hpp"

namespace vdr::platform {

using sim::state;

bool post_to_main_thread(App&, std::function<void(App&)> task) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    if (s->ended) return false;
    s->queue.push_back([s, task = std::move(task)] { task(s->app); });
    s->cv.notify_all();
    return true;
}

bool on_main_thread(App&) { return sim::on_main(*state()); }

bool post_to_main_thread_after(App&, std::chrono::milliseconds delay, std::function<void(App&)> task) {
    const auto ms = delay.count() < 0 ? 0 : static_cast<std::uint64_t>(delay.count());
    return sim::add_timer(ms, [task = std::move(task)] { task(state()->app); });
}

}  // namespace vdr::platform
