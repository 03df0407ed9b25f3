// The floor of the start-up measure: one bare WebKitGTK window titled "Floor",
// the size of the control panel, showing one static page from a custom scheme;
// with --tracker, a bare view titled "Floor Tracker" the size of the tracker overlay
// (which the program shows by default); with --hud, one titled "Floor HUD" the size
// of the HUD; with --ticking, that HUD view shows three clock texts that change once
// a second at the places and sizes of the HUD's three ticking texts (the least a page
// with clocks can cost, for bench/hud); with --map, one titled "Floor Map" the size
// of the mini map (bench/windows). Each view is one more web process, as each window
// of the program is. With --stored, its page data on disk in a fresh folder under
// $HOME (as the program keeps its local storage) instead of in memory. Nothing of the
// layer: no page object, no tray. It runs until it is terminated.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body style=\"background:#0b1220;color:#e8eefc;font:16px sans-serif\">"
    "<h1>Floor</h1><p>One bare web view on a custom scheme.</p></body></html>";

// The header's real-world clock and the two countdowns of the Hangar tab, each
// rewritten just after the second's turn; nothing else on the page moves.
constexpr char kTickingPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor HUD</title><style>"
    "html,body{margin:0;height:100%;overflow:hidden;background:#0a0a0a;color:#f5efdf;font:13px sans-serif}"
    "span{position:absolute;white-space:nowrap;font-variant-numeric:tabular-nums}"
    "#utc{left:47px;top:42px;width:80px;font-size:15px;letter-spacing:.06em}"
    "#phase,#vault{width:162px;font-size:17px;font-weight:600}"
    "#phase{left:405px;top:154px}#vault{left:219px;top:416px}"
    "</style></head><body><span id=\"utc\"></span><span id=\"phase\"></span><span id=\"vault\"></span>"
    "<script>"
    "const two = (n) => String(n).padStart(2, '0');"
    "const clock = (s) => two(Math.floor(s / 3600)) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60);"
    "const [utc, phase, vault] = ['utc', 'phase', 'vault'].map((id) => document.getElementById(id));"
    "function tick() {"
    "  const s = Math.floor(Date.now() / 1000);"
    "  utc.textContent = clock(s % 86400);"
    "  phase.textContent = clock(7200 - s % 7200);"
    "  vault.textContent = clock(1260 - s % 1260);"
    "  setTimeout(tick, 1000 - Date.now() % 1000);"
    "}"
    "tick();"
    "</script></body></html>";

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    const bool ticking = g_strcmp0(webkit_uri_scheme_request_get_path(request), "/ticking.html") == 0;
    const char* page = ticking ? kTickingPage : kPage;
    const gsize size = ticking ? sizeof kTickingPage - 1 : sizeof kPage - 1;
    GInputStream* stream = g_memory_input_stream_new_from_data(page, size, nullptr);
    webkit_uri_scheme_request_finish(request, stream, size, "text/html");
    g_object_unref(stream);
}

void open_view(WebKitWebContext* context, const char* title, int width, int height,
               const char* uri = "floor://page/index.html") {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    gtk_widget_show_all(window);
}

WebKitWebContext* stored_context() {
    gchar* folder = g_build_filename(g_get_home_dir(), ".local", "share", "vdr-floor", nullptr);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", folder, nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    g_free(folder);
    return context;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    bool tracker = false, hud = false, ticking = false, map = false, stored = false;
    for (int i = 1; i < argc; ++i) {
        tracker = tracker || g_strcmp0(argv[i], "--tracker") == 0;
        hud = hud || g_strcmp0(argv[i], "--hud") == 0;
        ticking = ticking || g_strcmp0(argv[i], "--ticking") == 0;
        map = map || g_strcmp0(argv[i], "--map") == 0;
        stored = stored || g_strcmp0(argv[i], "--stored") == 0;
    }
    WebKitWebContext* context = stored ? stored_context() : webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "floor", serve_page, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

    open_view(context, "Floor", 460, 1020);
    if (tracker) open_view(context, "Floor Tracker", 340, 560);
    if (hud)
        open_view(context, "Floor HUD", 600, 740,
                  ticking ? "floor://page/ticking.html" : "floor://page/index.html");
    if (map) open_view(context, "Floor Map", 380, 380);
    gtk_main();
    return 0;
}
