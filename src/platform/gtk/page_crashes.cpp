// A page whose web process ended under it (a crash in the engine, or the kernel's
// out-of-memory killer) would stay a frozen picture that no longer answers until
// the program is restarted: the view loads it again instead, and the core's
// page-load handlers bring it back to its state as for any other load. A page
// that takes its process down again soon after waits before it is tried again
// (crash_reloads.hpp); meanwhile the window says so in one line, and a window
// without a frame (an overlay over the game) lets the clicks through.
#include <chrono>
#include <string>

#include "platform/debug_log.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the program";
    }
    return "ended";
}

std::string seconds_text(std::chrono::milliseconds pause) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(pause).count();
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string escaped(const std::string& text) {
    gchar* e = g_markup_escape_text(text.c_str(), -1);
    std::string out = e;
    g_free(e);
    return out;
}

// Shown in place of the page: one line, readable over the game and over a
// transparent window alike.
std::string notice_html(const std::string& line) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
           "html,body{margin:0;background:transparent}"
           "p{display:inline-block;margin:6px;padding:6px 10px;border-radius:4px;"
           "background:#5a1e1e;color:#fff;font:13px/1.3 sans-serif}"
           "</style></head><body><p>" +
           escaped(line) + "</p></body></html>";
}

struct LaterReload {
    App* app;
    std::string label;
    std::uint64_t serial;
    std::string uri;
};

gboolean reload_after_pause(gpointer data) {
    auto* later = static_cast<LaterReload*>(data);
    WindowRecord* record = same_window(*later->app, later->label, later->serial);
    // A page the program loaded meanwhile has already taken the notice's place.
    if (record && record->crash_notice_shown) {
        record->crash_notice_shown = false;
        apply_window_shapes(*record);
        append_debug_log("page " + record->label + ": loading it again after the pause");
        webkit_web_view_load_uri(record->view, later->uri.c_str());
    }
    return G_SOURCE_REMOVE;
}

void free_later_reload(gpointer data) { delete static_cast<LaterReload*>(data); }

void reload_later(WindowRecord& record, WebKitWebView* view, std::chrono::milliseconds pause, const char* reason) {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri) return;
    const std::string line = record.app->context.product_name + ": this window's page " + reason +
                             " again soon after it was loaded again. It will be loaded again in " +
                             seconds_text(pause) + ".";
    record.crash_notice_shown = true;
    apply_window_shapes(record);
    // At the page's own address, so the window still names its page meanwhile.
    webkit_web_view_load_alternate_html(view, notice_html(line).c_str(), uri, nullptr);
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(pause.count()), reload_after_pause,
                       new LaterReload{record.app, record.label, record.serial, uri}, free_later_reload);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    // Scripts sent from now on wait for the page that comes next.
    record->page_loaded = false;
    const std::string what = "page " + record->label + ": its web process " + reason_text(reason);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        append_debug_log(what);
        if (record->new_process_asked) {
            record->new_process_asked = false;
            webkit_web_view_reload(view);
        }
        return;
    }
    if (record->crash_notice_shown) {
        // The notice's own process: the reload already waits for its time.
        append_debug_log(what + " while the window waits to load its page again");
        return;
    }
    const auto pause =
        record->crash_reloads.pause_after_end(CrashReloads::Clock::now(), record->app->crash_reload_times);
    if (pause.count() == 0) {
        append_debug_log(what + "; loading it again");
        webkit_web_view_reload(view);
        return;
    }
    append_debug_log(what + " again soon after it was loaded again; loading it again in " + seconds_text(pause));
    reload_later(*record, view, pause, reason_text(reason));
}

}  // namespace

void set_crash_reload_times(App& app, const CrashReloadTimes& times) { app.crash_reload_times = times; }

void attach_crash_reload(WindowRecord& record) {
    g_signal_connect(record.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &record);
}

}  // namespace vdr::platform::gtk
