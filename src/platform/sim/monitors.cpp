// The simulated monitors, as GDK reports them on an X display: in the display's
// order, the primary one the first when the display names none, and every window
// on the monitor it overlaps most.
#include <algorithm>

#include "platform/sim/layer.hpp"

namespace vdr::sim {

native::Rect primary_monitor_rect(const State& s) {
    if (s.monitors.empty()) return native::Rect{0, 0, 0, 0};
    // An index counts only if it lies within the list: with two monitors, a primary of 2 falls
    // back to the first. Without monitors the answer is an empty rectangle.
    return s.monitors[s.primary && *s.primary < s.monitors.size() ? *s.primary : 0];
}

}  // namespace vdr::sim

namespace vdr::platform {

using sim::query;
using sim::State;
using sim::state;

namespace {

Monitor monitor_of(const State& s, const native::Rect& r) {
    // Negative sizes are held at 0, since a cast of -1 to the unsigned type would give 4294967295.
    return Monitor{r.x, r.y, static_cast<std::uint32_t>(std::max(0, r.width)),
                   static_cast<std::uint32_t>(std::max(0, r.height)), sim::scale_of(s)};
}

std::int64_t overlap(const native::Rect& a, const native::Rect& b) {
    // The sums are made in 64 bits so that position plus size cannot overflow. A window from 0 to
    // 100 and a monitor from 60 to 260 share min(100, 260) - 60 = 40.
    const std::int64_t w = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
                           std::max(a.x, b.x);
    const std::int64_t h = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
                           std::max(a.y, b.y);
    // Both sides are tested because two negative gaps would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

Monitor monitor_holding(State& s, const sim::SimWindow& sw) {
    const native::Rect* best = nullptr;
    std::int64_t best_area = 0;
    if (const auto* f = sim::fake_of(s, sw)) {
        for (const auto& m : s.monitors) {
            const std::int64_t area = overlap(f->rect, m);
            // Strictly greater, so a tie stays with the earlier monitor, and a window that touches
            // none falls back to the primary one.
            if (area > best_area) {
                best = &m;
                best_area = area;
            }
        }
    }
    return monitor_of(s, best ? *best : sim::primary_monitor_rect(s));
}

}  // namespace

std::optional<Monitor> window_current_monitor(const Window& w) {
    // query holds the lock while this runs, which keeps the pointer into the monitor list valid. A
    // missing window or an ended loop gives nullopt.
    auto r = query<Monitor>(w, [](State& s, sim::SimWindow& sw) { return monitor_holding(s, sw); });
    if (!r) return std::nullopt;
    return r.value();
}

std::optional<Monitor> window_primary_monitor(const Window& w) {
    auto r = query<Monitor>(w, [](State& s, sim::SimWindow&) { return monitor_of(s, sim::primary_monitor_rect(s)); });
    if (!r) return std::nullopt;
    return r.value();
}

std::optional<Monitor> app_primary_monitor(App&) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    // Unlike window_primary_monitor, which answers an empty rectangle here, this reports that
    // there is no monitor.
    if (s->monitors.empty()) return std::nullopt;
    return monitor_of(*s, sim::primary_monitor_rect(*s));
}

std::vector<Monitor> app_available_monitors(App&) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    std::vector<Monitor> out;
    for (const auto& m : s->monitors) out.push_back(monitor_of(*s, m));
    return out;
}

}  // namespace vdr::platform
