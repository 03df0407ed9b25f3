// The simulated screen: one primary monitor at the configured resolution.
#include "platform/sim/layer.hpp"

namespace vdr::platform {

using sim::query;
using sim::State;
using sim::state;

static Monitor primary_monitor_locked(const State& s) {
    return Monitor{s.screen.x, s.screen.y, static_cast<std::uint32_t>(s.screen.width),
                   static_cast<std::uint32_t>(s.screen.height), sim::scale_of(s)};
}

std::optional<Monitor> window_current_monitor(const Window& w) {
    auto r = query<Monitor>(w, [](State& s, sim::SimWindow&) { return primary_monitor_locked(s); });
    if (!r) return std::nullopt;
    return r.value();
}

std::optional<Monitor> window_primary_monitor(const Window& w) { return window_current_monitor(w); }

std::optional<Monitor> app_primary_monitor(App&) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return primary_monitor_locked(*s);
}

std::vector<Monitor> app_available_monitors(App& app) { return {*app_primary_monitor(app)}; }

}  // namespace vdr::platform
