#pragma once
// Delayed work of the overlay side: timers of the layer on the main thread, so no
// thread sleeps and no main-thread function waits. A step that must not outlive
// a later hide tests its condition (normally a RequestGeneration) when it runs.
#include <chrono>
#include <functional>
#include <span>

#include "lib/overlay/request_generation.hpp"
#include "lib/overlay/window_descriptor.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

using namespace std::chrono_literals;

// True until the overlay's next hide or teardown.
std::function<bool()> still_shown_since(const RequestGeneration& generation);

// After `delay`, runs `task` on the main thread when `still_wanted` holds then.
void post_later(platform::App& app, std::chrono::milliseconds delay, std::function<bool()> still_wanted,
                std::function<void(platform::App&)> task);

// A schedule of delays, all counted from the same moment; each schedule is a
// named array of its owner's.
using Delays = std::span<const std::chrono::milliseconds>;

// The deferred show: `task` runs on the main thread 40 ms from now unless the
// window is hidden or torn down meanwhile; a later show keeps it.
void show_deferred(platform::App& app, const OverlayWindow& window, std::function<void(platform::App&)> task);

// Once the window exists, looked up now and then every 100 ms, at most 100 times:
// `found` with it at the first hit, or `missing` one pause after the last miss.
// Each retry is a timer, so the main thread keeps running meanwhile.
void when_window_exists(platform::App& app, const OverlayWindow& window,
                        std::function<void(platform::App&, const platform::Window&)> found,
                        std::function<void(platform::App&)> missing);

}  // namespace vdr::overlay
