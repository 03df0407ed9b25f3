// A page whose web process ended under it (a crash in the engine, or the kernel's
// out-of-memory killer) would stay a frozen picture that no longer answers until
// the program is restarted: the view loads it again instead, and the core's
// page-load handlers bring it back to its state as for any other load. A page
// that takes its process down again soon after is left as it is, rather than
// crashing over and over beside the game.
#include <string>

#include "platform/debug_log.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

constexpr gint64 kCalmBeforeReloadUs = 30 * G_USEC_PER_SEC;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the program";
    }
    return "ended";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // Scripts sent from now on wait for the page that comes next.
    record->page_loaded = false;
    const std::string what = "page " + record->label + ": its web process " + reason_text(reason);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        append_debug_log(what);
        return;
    }
    const gint64 now = g_get_monotonic_time();
    if (record->crash_reload_at_us != 0 && now - record->crash_reload_at_us < kCalmBeforeReloadUs) {
        append_debug_log(what + " again soon after it was loaded again; left as it is");
        return;
    }
    record->crash_reload_at_us = now;
    append_debug_log(what + "; loading it again");
    webkit_web_view_reload(view);
}

}  // namespace

void attach_crash_reload(WindowRecord& record) {
    g_signal_connect(record.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &record);
}

}  // namespace vdr::platform::gtk
