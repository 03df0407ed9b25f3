// The floor of the page-call round trip (roundtrip.py): one bare WebKitGTK view on
// a custom scheme whose page posts to a script message handler registered with
// reply, which answers at once with the very value it was sent. Nothing of the
// layer. Each line on the standard input makes the page take one sample; its
// figures come back through a second handler and are printed as a line of JSON.
// The end of the input ends the program.
//
// usage: vdr_pagecall_floor [QUERY]   QUERY as in "warmup=200&batch=50"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// The two files of the floor's page, read from the bench's page folder.
void serve_page(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    const char* type = g_strcmp0(path, "/floor.html") == 0    ? "text/html"
                       : g_strcmp0(path, "/roundtrip.js") == 0 ? "text/javascript"
                                                               : nullptr;
    gchar* body = nullptr;
    gsize size = 0;
    std::string file = std::string(VDR_PAGECALL_PAGES) + (type ? path : "");
    if (!type || !g_file_get_contents(file.c_str(), &body, &size, nullptr)) {
        GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, path);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(body, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), type);
    g_object_unref(stream);
}

gboolean echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

void report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    std::fflush(stdout);
    g_free(text);
}

gboolean take_sample(GIOChannel* input, GIOCondition, gpointer view) {
    gchar* line = nullptr;
    GIOStatus status = g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr);
    g_free(line);
    if (status != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "window.__roundTripSample();", -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "floor", serve_page, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "floor");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(report), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Round trip floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 320);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    std::string uri = std::string("floor://page/floor.html?") + (argc > 1 ? argv[1] : "");
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    gtk_widget_show_all(window);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), take_sample, view);
    g_io_channel_unref(input);
    gtk_main();
    return 0;
}
