/*
 * Runs each body on its own thread and keeps the thread until it is joined or detached. Starting
 * and stopping share one mutex, so once stop_all has set stopped_ and taken the list, no worker
 * can be added. The stopping methods then wait without holding the mutex.
 */
#include "platform/worker_set.hpp"

#include <stop_token>
#include <system_error>

#include "platform/threads.hpp"

namespace vdr::platform {
namespace {
// The stop flag of the worker running on this thread; none elsewhere.
thread_local std::stop_token current_stop;
}  // namespace

bool worker_stop_requested() { return current_stop.stop_requested(); }

bool WorkerSet::start(std::function<void()> body) {
    std::lock_guard guard(mutex_);
    if (stopped_) return false;
    // Ended workers are collected only here, so they stay in the list until the next start or
    // stop.
    reap_locked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        workers_.push_back({std::jthread([body = std::move(body), done](std::stop_token stop) {
                                current_stop = std::move(stop);
                                body();
                                done->store(true);
                            }),
                            done});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

std::vector<WorkerSet::Worker> WorkerSet::stop_all() {
    std::vector<Worker> all;
    {
        std::lock_guard guard(mutex_);
        stopped_ = true;
        all.swap(workers_);
    }
    // All are asked before any is joined, so they wind down side by side.
    for (auto& w : all) w.thread.request_stop();
    return all;
}

void WorkerSet::stop_and_join() {
    for (auto& w : stop_all()) w.thread.join();
}

void WorkerSet::stop_and_join_within(std::chrono::milliseconds limit) {
    // One deadline covers all workers together, not each in turn.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (auto& w : stop_all()) {
        // A thread cannot join itself.
        if (w.thread.get_id() == std::this_thread::get_id()) {
            w.thread.detach();
            continue;
        }
        while (!w.done->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A std::jthread joins when destroyed, so a late worker must be detached or the limit
        // would not hold.
        if (w.done->load()) w.thread.join();
        else w.thread.detach();
    }
}

void WorkerSet::reap_locked() {
    std::erase_if(workers_, [](Worker& w) {
        if (!w.done->load()) return false;
        w.thread.join();  // the body has returned: only the thread's exit is left
        return true;
    });
}

}  // namespace vdr::platform
