// The virtual clock, the simulation's threads and its main-thread queue.
#include <algorithm>

#include "platform/sim/state.hpp"
#include "platform/threads.hpp"

namespace vdr::sim {

namespace {
std::shared_ptr<State>& slot() {
    static std::shared_ptr<State> s;
    return s;
}
// Guards the pointer alone; the contents of the state have their own mutex. The pointer is handed
// out as a shared copy, so a caller's state outlives its removal by stop.
std::mutex slot_mutex;
}  // namespace

std::shared_ptr<State> state() {
    std::lock_guard<std::mutex> g(slot_mutex);
    return slot();
}

void install_state(std::shared_ptr<State> s) {
    std::lock_guard<std::mutex> g(slot_mutex);
    slot() = std::move(s);
}

bool on_main(const State& s) { return std::this_thread::get_id() == s.main_thread; }

void record(OpKind kind, const std::string& target, const std::string& detail) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->ops.push_back(Op{kind, target, detail, s->now});
}

void on_main_thread_do(std::function<void()> fn) {
    auto s = state();
    // On the main thread the function runs at once, ahead of tasks already queued. Callers must
    // not hold the state's mutex, which is not recursive.
    if (on_main(*s)) {
        fn();
        return;
    }
    std::lock_guard<std::mutex> g(s->m);
    if (s->ended) return;
    s->queue.push_back(std::move(fn));
    s->cv.notify_all();
}

// Queues the function and blocks until it has run or the simulation ends. False tells the caller
// that its function had not completed, so results it was to fill in must not be used.
bool on_main_thread_wait(std::function<void()> fn) {
    auto s = state();
    if (on_main(*s)) {
        fn();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    std::unique_lock<std::mutex> lk(s->m);
    if (s->ended) return false;
    s->queue.push_back([s, fn = std::move(fn), done] {
        fn();
        std::lock_guard<std::mutex> g(s->m);
        *done = true;
        s->cv.notify_all();
    });
    // A thread waiting for the main thread cannot go on by itself, so it must not count as busy.
    // Without this, a main thread in sleep_for, which runs no tasks, would wait for it forever.
    s->waiting_main++;
    s->cv.notify_all();
    s->cv.wait(lk, [&] { return *done || s->ended; });
    s->waiting_main--;
    s->cv.notify_all();
    return *done;
}

// Runs queued tasks (when allowed) until every simulation thread sleeps or
// waits for the main thread and nothing is queued.
static void settle(State& s, bool run_queue) {
    std::unique_lock<std::mutex> lk(s.m);
    for (;;) {
        if (run_queue && !s.queue.empty()) {
            auto task = std::move(s.queue.front());
            // Taken off the queue before unlocking, because the task may queue more work or come
            // back into settle through sleep_for.
            s.queue.pop_front();
            lk.unlock();
            task();
            lk.lock();
            continue;
        }
        // With two threads running and one of them waiting for the main thread, the difference is
        // 1 and the clock holds. When the other goes to sleep, running drops to 1, the difference
        // is 0 and time may move.
        bool busy = s.running - s.waiting_main > 0;
        if (!busy) return;
        s.cv.wait(lk, [&] {
            return (run_queue && !s.queue.empty()) || s.running - s.waiting_main <= 0;
        });
    }
}

bool add_timer(std::uint64_t ms, std::function<void()> fn) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    if (s->ended) return false;
    // The sequence is shared with sleepers, so a timer and a sleep due at the same time go in the
    // order they were started. A delay of 0 is due at once but fires in the next advance, not in
    // pump.
    s->timers.push_back(Timer{s->now + ms, ++s->sleep_seq, std::move(fn)});
    return true;
}

// Wakes sleepers and fires timers in time order (start order for equal times);
// a fired timer's task joins the main queue, which runs only when allowed.
static void advance_to(State& s, std::uint64_t target, bool run_queue) {
    auto earlier = [](std::uint64_t wake_a, std::uint64_t seq_a, std::uint64_t wake_b, std::uint64_t seq_b) {
        return wake_a != wake_b ? wake_a < wake_b : seq_a < seq_b;
    };
    // One sleeper or timer is released per pass and then everything settles again, so sleeps
    // started on the way are honoured too. With a target of 100, a thread that sleeps 30 in a loop
    // wakes at 30, 60 and 90, and the clock then ends at 100 with the next wake at 120.
    for (;;) {
        settle(s, run_queue);
        std::unique_lock<std::mutex> lk(s.m);
        auto sleeper = std::min_element(s.sleepers.begin(), s.sleepers.end(), [&](auto* a, auto* b) {
            return earlier(a->wake, a->seq, b->wake, b->seq);
        });
        auto timer = std::min_element(s.timers.begin(), s.timers.end(), [&](auto& a, auto& b) {
            return earlier(a.wake, a.seq, b.wake, b.seq);
        });
        const bool has_sleeper = sleeper != s.sleepers.end() && (*sleeper)->wake <= target;
        const bool has_timer = timer != s.timers.end() && timer->wake <= target;
        if (!has_sleeper && !has_timer) {
            // A task run by settle may itself have advanced the clock past this target; max keeps
            // time from going back.
            s.now = std::max(s.now, target);
            lk.unlock();
            settle(s, run_queue);
            return;
        }
        if (has_timer && (!has_sleeper || earlier(timer->wake, timer->seq, (*sleeper)->wake, (*sleeper)->seq))) {
            s.now = std::max(s.now, timer->wake);
            // The task is only queued here. The settle at the top of the next pass runs it, before
            // the clock moves on, if the queue may run.
            s.queue.push_back(std::move(timer->task));
            s.timers.erase(timer);
            s.cv.notify_all();
            continue;
        }
        Sleeper* next = *sleeper;
        // The sleeper lives on its thread's stack, so it leaves the list before it is released and
        // its frame can go.
        s.sleepers.erase(sleeper);
        s.now = std::max(s.now, next->wake);
        next->released = true;
        // Counted here rather than by the woken thread, so that the next settle already sees it as
        // busy and waits for it.
        s.running++;
        s.cv.notify_all();
    }
}

void pump() {
    auto s = state();
    settle(*s, true);
}

void advance(std::uint64_t ms) {
    auto s = state();
    std::uint64_t target;
    {
        std::lock_guard<std::mutex> g(s->m);
        target = s->now + ms;
    }
    advance_to(*s, target, true);
}

std::uint64_t now() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->now;
}

}  // namespace vdr::sim

namespace vdr::platform {

namespace {

// A simulation thread counts as running from its start to its end, so the clock
// waits for it; none starts once the simulation has ended.
bool enter_thread(sim::State& s) {
    std::lock_guard<std::mutex> g(s.m);
    if (s.ended) return false;
    s.running++;
    return true;
}

void leave_thread(sim::State& s) {
    std::lock_guard<std::mutex> g(s.m);
    s.running--;
    s.cv.notify_all();
}

}  // namespace

bool spawn_thread(std::function<void()> body) {
    auto s = sim::state();
    // Counted before the thread exists, so the clock cannot move on in the gap before its body
    // starts.
    if (!enter_thread(*s)) return false;
    std::thread([s, body = std::move(body)] {
        body();
        leave_thread(*s);
    }).detach();
    return true;
}

bool spawn_worker(std::function<void()> body) {
    auto s = sim::state();
    if (!enter_thread(*s)) return false;
    const bool started = s->workers.start([s, body = std::move(body)] {
        body();
        leave_thread(*s);
    });
    // The body will not run and so cannot take itself off the count.
    if (!started) leave_thread(*s);
    return started;
}

void stop_and_join_workers() { sim::state()->workers.stop_and_join(); }

void sleep_for(std::chrono::milliseconds duration) {
    auto s = sim::state();
    std::uint64_t ms = duration.count() < 0 ? 0 : static_cast<std::uint64_t>(duration.count());
    if (sim::on_main(*s)) {
        // The main thread sleeping holds the loop, as it does on the desktop:
        // time passes and sleepers wake, but no queued task runs meanwhile.
        std::uint64_t target;
        {
            std::lock_guard<std::mutex> g(s->m);
            target = s->now + ms;
        }
        sim::advance_to(*s, target, false);
        return;
    }
    sim::Sleeper me;
    std::unique_lock<std::mutex> lk(s->m);
    if (s->ended) return;
    me.wake = s->now + ms;
    me.seq = ++s->sleep_seq;
    s->sleepers.push_back(&me);
    // Done under the same lock as the insertion, so the clock never sees this thread as neither
    // running nor asleep. Even a sleep of 0 waits for the clock's next advance.
    s->running--;
    s->cv.notify_all();
    // Waiting for released alone is enough at the end as well, because stop sets it on each listed
    // sleeper.
    s->cv.wait(lk, [&] { return me.released; });
}

std::uint64_t now_millis() { return sim::now(); }

}  // namespace vdr::platform
