#pragma once
// Delayed work of the overlay side: timers of the layer on the main thread, so no
// thread sleeps and no main-thread function waits. A step that must not outlive
// a later hide tests its condition (normally a RequestGeneration) when it runs.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lib/overlay/request_generation.hpp"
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

// Looks the label up now and then after every `pause`, at most `rounds` times;
// `found` runs with the window at the first hit, `missing` one pause after the
// last miss. Each retry is a timer, so the main thread keeps running meanwhile.
void wait_for_window(platform::App& app, std::string label, int rounds, std::chrono::milliseconds pause,
                     std::function<void(platform::App&, const platform::Window&)> found,
                     std::function<void(platform::App&)> missing);

}  // namespace vdr::overlay
