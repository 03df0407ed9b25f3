#pragma once
// The desktop backend's records: the one application, its windows by label, the
// queue of tasks for the main thread and the notification-area icon. Members are
// touched on the main thread only, except the task queue, which has its own lock.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/app.hpp"
#include "platform/gtk/crash_reloads.hpp"
#include "platform/gtk/local_storage_copy.hpp"
#include "platform/secrets.hpp"
#include "platform/window_shapes.hpp"

namespace vdr::platform::gtk {

struct WindowRecord {
    App* app = nullptr;
    std::string label;
    std::uint64_t serial = 0;  // tells a rebuilt window from the one a callback started on
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    PageLoadHandler on_page_load;
    // WebKit drops a script evaluated while no page is loaded, so scripts wait here
    // from the start of a load until it has finished.
    bool page_loaded = false;
    std::vector<std::string> pending_scripts;
    // Native page loads asked for: one asked for by a page-load handler keeps the
    // scripts for the page it loads.
    std::uint64_t load_requests = 0;
    // The addresses the user last dropped on the view, and when (navigation.cpp).
    std::vector<std::string> dropped_uris;
    gint64 dropped_at_us = 0;
    // Clicks pass through the window (an empty input shape).
    bool click_through = false;
    // How the page was loaded again after its web process ended, and whether the
    // layer's notice stands in for it until a later reload (page_crashes.cpp).
    CrashReloads crash_reloads;
    bool crash_notice_shown = false;
    // The layer ended the page's process for a new one (view_drawing.cpp): its end
    // loads the page again.
    bool new_process_asked = false;
    // What shapes the window (window_shapes.cpp): its options, what its page last
    // reported drawing, and the shapes it was given last.
    bool transparent = false;
    bool clicks_where_drawn = false;
    // The colour under the page, as its options ask (view_drawing.cpp); none: WebKit's white.
    std::optional<GdkRGBA> view_base;
    std::optional<std::vector<DrawnBox>> drawn;
    std::optional<WindowShapes> shapes;
    // Shown only once its page has drawn (first_frame.cpp): while `held`, a show
    // waits for the frame; `hold_round` tells the current show from an earlier one.
    bool shown_once_drawn = false;
    bool held = false;
    std::uint64_t hold_round = 0;
};

struct TaskQueue {
    std::mutex mutex;
    std::deque<std::function<void(App&)>> tasks;
    bool scheduled = false;  // a drain source is attached to the main context
    bool ended = false;      // the event loop has ended: posts are refused
};

// The registered icon. The indicator is made when a host first appears on the
// bus; it registers itself again with every later host.
struct TrayRecord {
    TrayOptions options;
    guint host_watch = 0;  // the bus name watch of the notification-area host
    GObject* indicator = nullptr;
    GtkWidget* menu = nullptr;
    std::filesystem::path icon_file;
    bool shown = false;  // a host holds our icon now
};

}  // namespace vdr::platform::gtk

namespace vdr::platform {

struct App {
    AppBuilder builder;
    AppContext context;
    std::thread::id main_thread;
    WebKitWebContext* web_context = nullptr;
    std::unique_ptr<gtk::LocalStorageCopies> storage;  // the copies kept of the pages' local storage
    std::map<std::string, std::unique_ptr<gtk::WindowRecord>, std::less<>> windows;
    std::uint64_t next_window_serial = 1;
    gtk::TaskQueue queue;
    RunEventHandler on_event;
    GMainLoop* loop = nullptr;
    bool exiting = false;
    int exit_code = 0;
    std::unique_ptr<gtk::TrayRecord> tray;
    UnprotectedSecrets unprotected_secrets;
    gtk::CrashReloadTimes crash_reload_times;  // for a page whose web process keeps ending
};

}  // namespace vdr::platform

namespace vdr::platform::gtk {

// ---- windows (windows.cpp) ----
WindowRecord* find_window(App& app, std::string_view label);
// The record when the window that a callback started on still exists.
WindowRecord* same_window(App& app, const std::string& label, std::uint64_t serial);
void destroy_all_windows(App& app);
// The X11 window id of a native window; 0 when there is none or it is not X11's.
std::uint64_t x11_window_id(GdkWindow* window);
// The no-activate rule of the native helpers reaches GTK's own accept-focus setting.
void let_toolkit_follow_accept_focus();

// ---- shapes (window_shapes.cpp) ----
// Gives the window the bounding and input shapes its facts call for now; `again`
// sets them even when they have not changed (a window manager that took the
// window on since has not seen them).
void apply_window_shapes(WindowRecord& record, bool again = false);
// Reshapes every window, redraws every view as apply_view_drawing says, and tells
// every page, when a compositor comes or goes.
void follow_compositor(App& app);
bool screen_composited();

// ---- monitors (monitors.cpp) ----
// The monitor GDK calls primary; the first one when the display names none (an X
// server without a RandR primary output). Null without a display or monitor.
GdkMonitor* primary_gdk_monitor();

// ---- pixels (pixel_scale.cpp) ----
// Physical pixels per logical pixel of the layer (the size a window is given, its
// page's CSS pixels): the system DPI factor, Xft.dpi / 96, the same one the
// overlay placement reads; where the system sets no DPI, GDK's own scale.
double logical_scale(const App& app, int gdk_scale);
// Gives GTK a font resolution of 96 DPI when the system reports none.
void settle_font_resolution();
// The zoom WebKit gives a page on the widget's screen before any zoom level of
// ours: GTK units per CSS pixel (the font resolution / 96 in WebKitGTK 2.50).
double web_view_own_scale(GtkWidget* widget);

// ---- main thread (main_thread.cpp) ----
// Runs the task inline on the main thread, else posts it; a dropped post is ignored.
void run_on_main(App& app, std::function<void(App&)> task);
// Refuses further posts and drops the tasks still queued, which wakes their waiters.
void end_task_queue(App& app);

// Runs the query on the main thread and waits for its answer; the fallback when the
// loop has ended before the query could run.
template <class T>
T query_on_main(App& app, std::function<T(App&)> query, T fallback) {
    if (on_main_thread(app)) return query(app);
    struct Slot {
        std::mutex mutex;
        std::condition_variable done_cv;
        std::optional<T> value;
        bool done = false;
    };
    // Marks the slot done when the task is destroyed, run or dropped alike.
    struct Guard {
        std::shared_ptr<Slot> slot;
        ~Guard() {
            std::lock_guard lock(slot->mutex);
            slot->done = true;
            slot->done_cv.notify_all();
        }
    };
    auto slot = std::make_shared<Slot>();
    auto guard = std::shared_ptr<Guard>(new Guard{slot});
    bool posted = post_to_main_thread(app, [guard, query = std::move(query)](App& a) {
        T answer = query(a);
        std::lock_guard lock(guard->slot->mutex);
        guard->slot->value.emplace(std::move(answer));
    });
    guard.reset();
    if (!posted) return fallback;
    std::unique_lock lock(slot->mutex);
    slot->done_cv.wait(lock, [&] { return slot->done; });
    if (!slot->value) return fallback;
    return std::move(*slot->value);
}

// ---- run events and the end of the run (app.cpp, session_end.cpp) ----
void raise_run_event(App& app, RunEvent& event);
// The exit road of an exit request: the run events, the windows, the loop. Once.
void finish_exit(App& app, int code);
// Ends the run by that road on SIGTERM, SIGINT and SIGHUP, and without it, but
// with the copy of the pages' storage and the workers stopped, when the X
// connection is lost.
void watch_for_session_end(App& app);
// Asks every worker to stop and joins those that end within the limit, the
// calling thread aside: for an end that cannot wait on a worker stuck on the lost
// display (threads.cpp).
void stop_workers_within(std::chrono::milliseconds limit);

// ---- web context and the application scheme (web_context.cpp, app_scheme.cpp) ----
// Also puts back the pages' local storage when it was lost since the last run,
// and starts the run's copies of it.
Result<WebKitWebContext*> make_web_context(const AppContext& context, LocalStorageCopies& storage);
// Copies what the pages saved in the session, for a start that finds it lost: at
// the end of the run, and while it runs whenever the stores have changed, on a
// worker, so that the main loop never waits on a copy.
void copy_local_storage_at_exit(LocalStorageCopies& storage);
void keep_local_storage_copied(LocalStorageCopies& storage);
void register_app_scheme(WebKitWebContext* web_context);

// ---- pages (page_bridge.cpp, navigation.cpp) ----
// The page object tells the page `screen_pixel_ratio`, the screen pixels a CSS pixel of
// its view covers: WebKit leaves devicePixelRatio at GDK's scale while it zooms by the
// font resolution.
void attach_page_bridge(App& app, WindowRecord& record, double screen_pixel_ratio);
void detach_page_bridge(WindowRecord& record);
void attach_navigation_guard(WindowRecord& record);
// The page's alert, confirm and prompt as the program's own dialogs (page_dialogs.cpp).
void attach_page_dialogs(WindowRecord& record);
// A page whose web process ends is loaded again, once in a while (page_crashes.cpp).
void attach_crash_reload(WindowRecord& record);
// A window shown once its page has drawn (first_frame.cpp): held back before the
// toolkit maps it, revealed once a frame of its page is drawn since then (called
// after the show and when a load has finished).
void hold_until_drawn(WindowRecord& record);
void reveal_once_drawn(WindowRecord& record);

// ---- how the views draw (view_drawing.cpp) ----
// Before any view exists: WebKit's compositing stays on whatever the environment
// says, unless the desktop tests' switch asks for their faster mode.
void choose_view_drawing();
// Sets the view's drawing as chosen for its window and the screen now, and its base
// (`view_base`, made opaque where it draws without compositing).
void apply_view_drawing(WindowRecord& record);
// Evaluates now when a page of the application's origin is loaded; keeps the script
// while a load is under way; drops it for any other page.
void run_page_script(WindowRecord& record, std::string script);
void run_pending_scripts(WindowRecord& record);

// ---- icons, opener, tray ----
// A new pixbuf of the icon, or null when its pixel data does not match its size.
GdkPixbuf* icon_pixbuf(const Icon& icon);
bool opener_scheme_allowed(std::string_view url);
void close_tray(App& app);

}  // namespace vdr::platform::gtk
