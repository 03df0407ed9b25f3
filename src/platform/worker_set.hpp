#pragma once
// The bookkeeping behind spawn_worker, shared by the backends: each worker runs
// on a thread of its own with a stop flag that worker_stop_requested() reads.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vdr::platform {

class WorkerSet {
public:
    // False once stopped, or when no thread can be made.
    bool start(std::function<void()> body);
    // Raises every worker's stop flag and joins them all; later starts fail.
    void stop_and_join();

private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the workers that have ended, so their threads' resources go back.
    void reap_locked();

    std::mutex mutex_;
    bool stopped_ = false;
    std::vector<Worker> workers_;
};

}  // namespace vdr::platform
