#pragma once
// The bookkeeping behind spawn_worker, shared by the backends: each worker runs
// on a thread of its own with a stop flag that worker_stop_requested() reads.
#include <atomic>
#include <chrono>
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
    // As stop_and_join, waiting at most `limit` and leaving out the calling thread:
    // for an end of the process that cannot wait on a worker stuck where it never
    // sees the stop. The workers not ended by then are left to the process's end.
    void stop_and_join_within(std::chrono::milliseconds limit);

private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the workers that have ended, so their threads' resources go back.
    void reap_locked();
    // Marks the set stopped and hands over every worker, each asked to stop.
    std::vector<Worker> stop_all();

    std::mutex mutex_;
    bool stopped_ = false;
    std::vector<Worker> workers_;
};

}  // namespace vdr::platform
