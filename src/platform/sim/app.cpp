// The simulated application: start and stop, the ready step, close requests, the exit.
#include <utility>

#include "platform/sim/layer.hpp"

namespace vdr::sim {

platform::App& start(platform::AppBuilder builder, platform::AppContext context) {
    // A simulation still in place is ended first, so its threads are finished before the new state
    // replaces it.
    if (state()) stop();
    auto s = std::make_shared<State>();
    // The calling thread becomes the main thread: on_main compares against this id. It is set
    // before install_state, because readers take it without the lock.
    s->main_thread = std::this_thread::get_id();
    s->builder = std::move(builder);
    s->context = std::move(context);
    install_state(s);
    return s->app;
}

void stop() {
    auto s = state();
    if (!s) return;
    std::unique_lock<std::mutex> lk(s->m);
    // Set under the lock, so from here on no thread, timer or queued task is accepted.
    s->ended = true;
    for (auto* sl : s->sleepers) {
        sl->released = true;
        // sleep_for took the sleeper off the count, so it is put back here on its behalf;
        // otherwise the wait below could end while the woken thread still runs.
        s->running++;
    }
    s->sleepers.clear();
    s->timers.clear();
    s->cv.notify_all();
    // Finishing workers need this lock in leave_thread, so joining while holding it would
    // deadlock.
    lk.unlock();
    // Workers may wait on the network; they end early and are joined, as at the
    // desktop program's exit.
    s->workers.stop_and_join();
    lk.lock();
    // Detached threads are joined by nobody; their count falling to zero is the only sign that
    // they are done.
    s->cv.wait(lk, [&] { return s->running <= 0; });
    // Queued tasks may hold a shared pointer to the state that owns the queue, a cycle that
    // clearing breaks.
    s->queue.clear();
    lk.unlock();
    install_state(nullptr);
}

platform::App& app() { return state()->app; }

Status ready(platform::RunEventHandler on_event) {
    auto s = state();
    // The handler is replaced on each call, but the window, the setup and the Ready event follow
    // once, in that order.
    s->on_event = std::move(on_event);
    if (s->ready_done) return ok_status();
    s->ready_done = true;
    if (!s->context.main_window.label.empty()) {
        auto built = platform::build_window(s->app, s->context.main_window);
        if (!built) return fail(built.error());
    }
    if (s->builder.setup) {
        Status st = s->builder.setup(s->app);
        if (!st) return st;
    }
    platform::RunEvent ev;
    ev.kind = platform::RunEventKind::Ready;
    if (s->on_event) s->on_event(s->app, ev);
    return ok_status();
}

bool request_close(const std::string& label) {
    auto s = state();
    platform::RunEvent ev;
    ev.kind = platform::RunEventKind::CloseRequested;
    ev.label = label;
    // Called without the lock, since a handler may use platform calls that take it.
    if (s->on_event) s->on_event(s->app, ev);
    if (ev.prevent) return false;
    std::lock_guard<std::mutex> g(s->m);
    destroy_window_locked(*s, label);
    return true;
}

std::optional<int> exit_code() { return state()->exit_code; }

}  // namespace vdr::sim

namespace vdr::platform {

using sim::state;

void exit_app(App&, int code) {
    sim::on_main_thread_do([code] {
        auto s = state();
        if (s->exit_code) return;
        sim::record(sim::OpKind::Exit, "", std::to_string(code));
        RunEvent req;
        req.kind = RunEventKind::ExitRequested;
        req.exit_code = code;
        if (s->on_event) s->on_event(s->app, req);
        RunEvent ex;
        ex.kind = RunEventKind::Exit;
        if (s->on_event) s->on_event(s->app, ex);
        // Set last, because run_event_loop leaves as soon as a code is present; by then both
        // events have been delivered.
        s->exit_code = code;
    });
}

const std::string& app_version(App&) { return state()->context.version; }
const std::string& app_name(App&) { return state()->context.product_name; }
const std::optional<Icon>& app_window_icon(App&) { return state()->context.window_icon; }

Result<App*> build_app(AppBuilder builder, AppContext context) {
    return &sim::start(std::move(builder), std::move(context));
}

int run_event_loop(App&, RunEventHandler on_event) {
    Status st = sim::ready(std::move(on_event));
    if (!st) return 101;
    while (!sim::exit_code()) sim::advance(100);
    return *sim::exit_code();
}

}  // namespace vdr::platform
