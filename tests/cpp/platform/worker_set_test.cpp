// Stopping the command workers at an end of the process that cannot wait for
// every one of them: a worker stuck where it never sees the stop, and the calling
// thread itself being a worker.
#include "platform/worker_set.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/threads.hpp"

namespace {

using namespace std::chrono_literals;
using vdr::platform::WorkerSet;

// A worker's wait that only the test ends, as a call into a lost display never does.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened_cv;
    bool opened = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened_cv.wait(lock, [&] { return opened; });
    }
    void open() {
        std::lock_guard lock(mutex);
        opened = true;
        opened_cv.notify_all();
    }
};

TEST(WorkerSet, AnEndWithinALimitStopsTheWorkersThatSeeTheStopAndLeavesTheStuckOnes) {
    WorkerSet set;
    Gate stuck_gate;
    std::atomic<bool> stopped_worker_ended{false};
    std::atomic<bool> stuck_ended{false};
    ASSERT_TRUE(set.start([&] {
        while (!vdr::platform::worker_stop_requested()) std::this_thread::sleep_for(5ms);
        // What it still does on its way out (a partial download removed) is done
        // before the end returns.
        std::this_thread::sleep_for(50ms);
        stopped_worker_ended = true;
    }));
    ASSERT_TRUE(set.start([&] {
        stuck_gate.wait();
        stuck_ended = true;
    }));
    set.stop_and_join_within(2s);
    EXPECT_TRUE(stopped_worker_ended);
    EXPECT_FALSE(stuck_ended);
    EXPECT_FALSE(set.start([] {})) << "a worker started after the end";
    stuck_gate.open();
    while (!stuck_ended) std::this_thread::sleep_for(5ms);
}

TEST(WorkerSet, AWorkerThatEndsTheWorkersLeavesItselfOut) {
    WorkerSet set;
    Gate ended_gate;
    std::atomic<bool> returned{false};
    ASSERT_TRUE(set.start([&] {
        set.stop_and_join_within(2s);
        returned = true;
        ended_gate.open();
    }));
    ended_gate.wait();
    EXPECT_TRUE(returned);
}

}  // namespace
