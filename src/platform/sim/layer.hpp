#pragma once
// What the simulated layer's files share: a window's record under the lock, the
// pixel scale, the page loads and the removal of a window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sim/state.hpp"

namespace vdr::sim {

void install_state(std::shared_ptr<State> s);

// As the desktop layer: physical pixels per logical pixel from the system DPI,
// where it is unset the toolkit's own scale.
double scale_of(const State& s);
// The monitor the layer calls primary: the first one when the display names none.
native::Rect primary_monitor_rect(const State& s);
std::int32_t physical(double logical, double scale);

// Runs fn with the window under the lock, on the main thread; a missing label
// does nothing, as a fire-and-forget operation must.
void with_window(const platform::Window& w, std::function<void(State&, SimWindow&)> fn);

// Runs fn with the window under the lock on the main thread and answers its value;
// fails when the loop has ended or the window is missing.
template <class T>
Result<T> query(const platform::Window& w, std::function<T(State&, SimWindow&)> fn) {
    auto s = state();
    std::optional<T> out;
    bool reached = on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(w.label);
        if (it != s->windows.end()) out = fn(*s, it->second);
    });
    if (!reached) return fail("the event loop has ended");
    if (!out) return fail("window " + w.label + " not found");
    return std::move(*out);
}

// Records an operation; the caller holds the lock.
void record_locked(State& s, OpKind kind, const std::string& target, const std::string& detail = {});

FakeWindow* fake_of(State& s, const SimWindow& w);

// Loads the page into the window: the page-load handler's two phases, then the
// deliveries held meanwhile.
void run_load(const std::string& label, const std::string& url);

void destroy_window_locked(State& s, const std::string& label);

// Gives the window the shapes its facts call for now, recorded when they change.
void reshape_locked(State& s, const std::string& label, SimWindow& w);

}  // namespace vdr::sim
