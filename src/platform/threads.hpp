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

// Command workers: threads that wait on the network or on keystroke pauses. They
// may sit inside the TLS library, whose clean-up runs when the process exits, so
// each is tracked until it ends. False when it cannot be started, or once the
// workers have been stopped.
bool spawn_worker(std::function<void()> body);
// True inside a worker that has been asked to stop; its long waits end early.
// False on every other thread.
bool worker_stop_requested();
// Asks every worker to stop and waits until all have ended; no worker starts
// afterwards. The program's last step before it exits.
void stop_and_join_workers();

}  // namespace vdr::platform
