// Tasks for the main thread. Our own queue keeps them in arrival order; one GLib
// source on the default main context drains it, attached when the queue fills.
// A delayed task is a GLib timeout of its own on the same context.
#include <algorithm>

#include "platform/gtk/app_state.hpp"

namespace vdr::platform {

namespace {

gboolean drain_tasks(gpointer data) {
    App& app = *static_cast<App*>(data);
    auto& queue = app.queue;
    std::deque<std::function<void(App&)>> batch;
    {
        std::lock_guard lock(queue.mutex);
        batch.swap(queue.tasks);
    }
    // Tasks posted while this batch runs wait for the next dispatch, so a task that
    // posts itself cannot keep the loop from its other sources.
    for (auto& task : batch) {
        task(app);
        task = nullptr;  // release what it holds (a waiting getter) at once
    }
    std::lock_guard lock(queue.mutex);
    if (queue.tasks.empty() || queue.ended) {
        queue.scheduled = false;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

bool post_to_main_thread(App& app, std::function<void(App&)> task) {
    auto& queue = app.queue;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.ended) return false;
        queue.tasks.push_back(std::move(task));
        if (queue.scheduled) return true;
        queue.scheduled = true;
    }
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, drain_tasks, &app, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
}

bool on_main_thread(App& app) { return std::this_thread::get_id() == app.main_thread; }

namespace {

struct TimedTask {
    App* app;
    std::function<void(App&)> task;
};

gboolean run_timed_task(gpointer data) {
    auto* timed = static_cast<TimedTask*>(data);
    bool ended;
    {
        std::lock_guard lock(timed->app->queue.mutex);
        ended = timed->app->queue.ended;
    }
    if (!ended) timed->task(*timed->app);
    return G_SOURCE_REMOVE;
}

}  // namespace

bool post_to_main_thread_after(App& app, std::chrono::milliseconds delay, std::function<void(App&)> task) {
    {
        std::lock_guard lock(app.queue.mutex);
        if (app.queue.ended) return false;
    }
    const auto ms = delay.count() < 0 ? 0 : delay.count();
    GSource* source = g_timeout_source_new(static_cast<guint>(std::min<std::int64_t>(ms, G_MAXUINT)));
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_timed_task, new TimedTask{&app, std::move(task)},
                          [](gpointer data) { delete static_cast<TimedTask*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
}

}  // namespace vdr::platform

namespace vdr::platform::gtk {

void run_on_main(App& app, std::function<void(App&)> task) {
    if (on_main_thread(app)) {
        task(app);
        return;
    }
    post_to_main_thread(app, std::move(task));
}

void end_task_queue(App& app) {
    std::deque<std::function<void(App&)>> dropped;
    {
        std::lock_guard lock(app.queue.mutex);
        app.queue.ended = true;
        dropped.swap(app.queue.tasks);
    }
    dropped.clear();
}

}  // namespace vdr::platform::gtk
