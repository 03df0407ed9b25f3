// How a run ends without the tray's Quit. A notification-area program is usually
// ended by the session: SIGTERM at logout or shutdown, SIGHUP when its terminal
// goes, SIGINT from a terminal, or the X server going away. Each must keep what
// the session saved, as Quit does.
#include <glib-unix.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/debug_log.hpp"
#include "platform/gtk/app_state.hpp"

// Last: Xlib's macros (Status, for one) would bend the headers above.
#include <X11/Xlib.h>

namespace vdr::platform::gtk {

namespace {

// A worker on its way out of a download ends within a second or so; one stuck on
// the lost display never does.
constexpr std::chrono::milliseconds kWorkerGrace{3000};

// GLib turns the signal into a source of the main loop, so the exit road runs
// there as for Quit; a second signal while it runs finds the exit under way.
gboolean on_end_signal(gpointer data) {
    finish_exit(*static_cast<App*>(data), 0);
    return G_SOURCE_CONTINUE;
}

App* g_app = nullptr;
std::atomic<bool> g_display_lost{false};

// Xlib ends the process when this handler returns, and nothing that needs the
// server can run any more; so the handler keeps what lives outside it (the pages'
// storage, the temporary folder's files that the workers remove as they stop)
// and ends the process itself. Any thread may get here, with either of the two
// connections: the first one does the work, a later one waits for the end.
int on_display_lost(Display*) {
    if (g_display_lost.exchange(true)) {
        for (;;) ::pause();
    }
    append_debug_log("the X connection was lost: ending");
    copy_local_storage_at_exit(*g_app->storage);
    stop_workers_within(kWorkerGrace);
    ::_exit(1);
}

}  // namespace

void watch_for_session_end(App& app) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_end_signal, &app);
    g_app = &app;
    // After GTK's start, which set a handler of its own that only ends the process.
    XSetIOErrorHandler(on_display_lost);
}

}  // namespace vdr::platform::gtk
