#pragma once
// Delayed work of the overlay side. Window and native calls happen on the main
// thread only: a delayed step sleeps on a short-lived thread of its own, then
// posts its work to the main thread. Nothing joins, cancels or counts these
// threads; a step that must not outlive a later request tests its condition
// (normally a RequestGeneration) when it wakes and again when its task runs.
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/app.hpp"

namespace vdr::overlay {

using namespace std::chrono_literals;

// Starts a detached thread; a thread that cannot be started ends the process
// with "failed to spawn thread".
void spawn_or_abort(std::function<void()> body);

// After `delay`, posts `task` to the main thread when `still_wanted` holds; the
// task runs only when it still holds then. A failed post drops the task.
void post_later(platform::App& app, std::chrono::milliseconds delay, std::function<bool()> still_wanted,
                std::function<void(platform::App&)> task);

// Looks the label up at most `rounds` times, sleeping `pause` after every miss
// (the last one included); on the calling thread.
std::optional<platform::Window> wait_for_window(platform::App& app, std::string_view label, int rounds,
                                                std::chrono::milliseconds pause);

// Waits until the label is gone: at most `rounds` looks, `pause` after each one
// that still finds it.
void wait_until_gone(platform::App& app, std::string_view label, int rounds, std::chrono::milliseconds pause);

}  // namespace vdr::overlay
