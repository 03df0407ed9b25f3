// The application: building it, the event loop and its run events, exit.
#include <cstdio>

#include "platform/folders.hpp"
#include "platform/gtk/app_state.hpp"
#include "platform/native.hpp"

namespace vdr::platform {

namespace {

// A start that cannot go on: one line on the standard error stream, exit code 101.
void stop_start(App& app, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    app.exit_code = 101;
    app.exiting = true;
    gtk::destroy_all_windows(app);
    g_main_loop_quit(app.loop);
}

gboolean first_idle(gpointer data) {
    App& app = *static_cast<App*>(data);
    if (app.exiting) return G_SOURCE_REMOVE;
    // A context without a declared window (a test program running one command)
    // starts with none.
    if (!app.context.main_window.label.empty()) {
        auto main_window = build_window(app, app.context.main_window);
        if (!main_window) {
            stop_start(app, "error while creating the window " + app.context.main_window.label + ": " +
                                main_window.error());
            return G_SOURCE_REMOVE;
        }
    }
    if (app.builder.setup) {
        Status setup = app.builder.setup(app);
        if (!setup) {
            stop_start(app, "error while running setup: " + setup.error());
            return G_SOURCE_REMOVE;
        }
    }
    RunEvent ready;
    ready.kind = RunEventKind::Ready;
    gtk::raise_run_event(app, ready);
    return G_SOURCE_REMOVE;
}

// While the program runs the copy of the pages' storage follows the stores, so
// that an end that runs no exit road at all (kill -9, a power cut) loses at most
// the last moments.
constexpr guint kStorageCopySeconds = 2;

gboolean copy_storage_tick(gpointer data) {
    gtk::keep_local_storage_copied(*static_cast<App*>(data)->storage);
    return G_SOURCE_CONTINUE;
}

}  // namespace

Result<App*> build_app(AppBuilder builder, AppContext context) {
    // The native window helpers and the native handles are X11 ones: under a Wayland
    // session the windows go through XWayland.
    gdk_set_allowed_backends("x11");
    gtk::choose_view_drawing();
    if (!gtk_init_check(nullptr, nullptr)) {
        auto display = env_var("DISPLAY");
        std::string why = "cannot open display";
        if (display && !display->empty()) why += " " + *display;
        return fail(why);
    }
    gtk::settle_font_resolution();
    gtk::let_toolkit_follow_accept_focus();
    auto storage = std::make_unique<gtk::LocalStorageCopies>();
    auto web_context = gtk::make_web_context(context, *storage);
    if (!web_context) return fail(web_context.error());
    auto* app = new App();  // lives as long as the process
    app->builder = std::move(builder);
    app->context = std::move(context);
    app->main_thread = std::this_thread::get_id();
    app->web_context = web_context.value();
    app->storage = std::move(storage);
    gtk::follow_compositor(*app);
    return app;
}

int run_event_loop(App& app, RunEventHandler on_event) {
    app.on_event = std::move(on_event);
    app.loop = g_main_loop_new(nullptr, FALSE);
    gtk::watch_for_session_end(app);
    g_idle_add_full(G_PRIORITY_DEFAULT, first_idle, &app, nullptr);
    g_timeout_add_seconds(kStorageCopySeconds, copy_storage_tick, &app);
    g_main_loop_run(app.loop);
    gtk::end_task_queue(app);
    gtk::destroy_all_windows(app);
    gtk::close_tray(app);
    gtk::copy_local_storage_at_exit(*app.storage);
    g_main_loop_unref(app.loop);
    app.loop = nullptr;
    return app.exit_code;
}

void exit_app(App& app, int code) {
    // Once the loop has ended the process is already on its way out with the loop's
    // code, so a refused post needs nothing more.
    post_to_main_thread(app, [code](App& a) { gtk::finish_exit(a, code); });
}

const std::string& app_version(App& app) { return app.context.version; }
const std::string& app_name(App& app) { return app.context.product_name; }
const std::optional<Icon>& app_window_icon(App& app) { return app.context.window_icon; }

}  // namespace vdr::platform

namespace vdr::platform::gtk {

void raise_run_event(App& app, RunEvent& event) {
    if (app.on_event) app.on_event(app, event);
}

void finish_exit(App& app, int code) {
    if (app.exiting) return;
    app.exiting = true;
    RunEvent requested;
    requested.kind = RunEventKind::ExitRequested;
    requested.exit_code = code;
    gtk::raise_run_event(app, requested);  // prevent is not honoured for an exit
    RunEvent exit;
    exit.kind = RunEventKind::Exit;
    gtk::raise_run_event(app, exit);
    // Destroying the views closes their pages; their web processes end on their own
    // and the loop does not wait for them.
    gtk::destroy_all_windows(app);
    app.exit_code = code;
    g_main_loop_quit(app.loop);
}

}  // namespace vdr::platform::gtk
