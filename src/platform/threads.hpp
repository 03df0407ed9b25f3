#pragma once
// Threads and time. Delayed work sleeps on a thread of its own through these
// functions, so the test backend can run it on a virtual clock.
#include <chrono>
#include <cstdint>
#include <functional>

namespace vdr::platform {

// Starts a detached thread with the default stack; false when it cannot be started.
bool spawn_thread(std::function<void()> body);
void sleep_for(std::chrono::milliseconds duration);
// Milliseconds since the Unix epoch; 0 for a clock before it.
std::uint64_t now_millis();

}  // namespace vdr::platform
