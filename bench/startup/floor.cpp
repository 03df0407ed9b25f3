// The floor of the start-up measure: one bare WebKitGTK window titled "Floor",
// the size of the control panel, showing one static page from a custom scheme;
// with --tracker, a bare view titled "Floor Tracker" the size of the tracker overlay
// (which the program shows by default); with --hud, one titled "Floor HUD" the size
// of the HUD; with --ticking, that HUD view shows three clock texts that change once
// a second at the places and sizes of the HUD's three ticking texts (the least a page
// with clocks can cost, for bench/hud); with --hud-page FILE, it shows FILE instead
// (a copy of the HUD's page without its scripts, say) with the same three clocks
// ticking in its elements headerUtcClock, phaseLeft and ruinLeftVal; with --overlay,
// every window is set up as the layer sets up its overlays (see-through visual,
// painted by the application, undecorated, kept above). With --map, one titled
// "Floor Map" the size of the mini map (bench/windows). Each view is one more web
// process, as each window of the program is. With --stored, its page data on disk in
// a fresh folder under $HOME (as the program keeps its local storage) instead of in
// memory. With --panel-dist DIR, the "Floor" window shows the control panel's built
// page from DIR (index.html and the files it links, served from DIR) without its
// script: the panel's own markup and styles, for the start-up measure's panel-page
// case. Nothing of the layer: no page object, no tray. It runs until it is
// terminated.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

constexpr char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body style=\"background:#0b1220;color:#e8eefc;font:16px sans-serif\">"
    "<h1>Floor</h1><p>One bare web view on a custom scheme.</p></body></html>";

// The header's real-world clock and the two countdowns of the Hangar tab. Checked
// four times a second and rewritten on a new second, as the HUD does: a timer set
// for the second's turn would fire in the same millisecond in every view.
constexpr char kTicking[] =
    "<script>"
    "const two = (n) => String(n).padStart(2, '0');"
    "const clock = (s) => two(Math.floor(s / 3600)) + ':' + two(Math.floor(s / 60) % 60) + ':' + two(s % 60);"
    "const [utc, phase, vault] = TICKING.map((id) => document.getElementById(id));"
    "let last = -1;"
    "function tick() {"
    "  const s = Math.floor(Date.now() / 1000);"
    "  if (s === last) return;"
    "  last = s;"
    "  utc.textContent = clock(s % 86400);"
    "  phase.textContent = clock(7200 - s % 7200);"
    "  vault.textContent = clock(1260 - s % 1260);"
    "}"
    "tick();"
    "setInterval(tick, 250);"
    "</script>";

// Three bare texts at the places and sizes of the HUD's three ticking texts.
constexpr char kTickingPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor HUD</title><style>"
    "html,body{margin:0;height:100%;overflow:hidden;background:#0a0a0a;color:#f5efdf;font:13px sans-serif}"
    "span{position:absolute;white-space:nowrap;font-variant-numeric:tabular-nums}"
    "#utc{left:47px;top:42px;width:80px;font-size:15px;letter-spacing:.06em}"
    "#phase,#vault{width:162px;font-size:17px;font-weight:600}"
    "#phase{left:405px;top:154px}#vault{left:219px;top:416px}"
    "</style></head><body><span id=\"utc\"></span><span id=\"phase\"></span><span id=\"vault\"></span>"
    "<script>const TICKING = ['utc', 'phase', 'vault'];</script>";

// What the HUD's view serves: the bare page, or a given one, with the clocks.
std::string g_ticking_page;

// The panel's built front end, served without its scripts; empty: the bare page.
std::string g_panel_dist;

const char* mime_of(const std::string& path) {
    if (path.ends_with(".html")) return "text/html";
    if (path.ends_with(".css")) return "text/css";
    return "application/octet-stream";
}

// A file of the panel's build; its page without the script tags, so that what is
// drawn is the markup and styles alone.
bool serve_panel_file(WebKitURISchemeRequest* request, const std::string& path) {
    gchar* text = nullptr;
    gsize size = 0;
    const std::string file = g_panel_dist + (path == "/index.html" ? "/index.html" : path);
    if (!g_file_get_contents(file.c_str(), &text, &size, nullptr)) return false;
    std::string body(text, size);
    g_free(text);
    if (path == "/index.html") {
        for (std::size_t at; (at = body.find("<script")) != std::string::npos;) {
            const std::size_t end = body.find("</script>", at);
            body.erase(at, end == std::string::npos ? std::string::npos : end + 9 - at);
        }
    }
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), mime_of(path));
    g_object_unref(stream);
    g_bytes_unref(bytes);
    return true;
}

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    const std::string path = webkit_uri_scheme_request_get_path(request);
    if (!g_panel_dist.empty() && path != "/ticking.html") {
        if (!serve_panel_file(request, path)) {
            GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file: %s", path.c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
        }
        return;
    }
    const bool ticking = g_strcmp0(webkit_uri_scheme_request_get_path(request), "/ticking.html") == 0;
    const char* page = ticking ? g_ticking_page.c_str() : kPage;
    const gsize size = ticking ? g_ticking_page.size() : sizeof kPage - 1;
    GInputStream* stream = g_memory_input_stream_new_from_data(page, size, nullptr);
    webkit_uri_scheme_request_finish(request, stream, size, "text/html");
    g_object_unref(stream);
}

bool g_overlay = false;

// As the layer sets up a see-through overlay: without compositing (the tests'
// faster mode, which sets WebKit's own switch for the floor) and on a screen
// without a compositor, WebKit draws uncomposited on an opaque base, as the layer
// has it draw there.
void make_overlay(GtkWidget* window, GtkWidget* view) {
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const char* off = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    const bool uncomposited = (off && *off && g_strcmp0(off, "0") != 0) || !gdk_screen_is_composited(screen);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    if (uncomposited) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const GdkRGBA base{0, 0, 0, uncomposited ? 1.0 : 0.0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &base);
}

void open_view(WebKitWebContext* context, const char* title, int width, int height,
               const char* uri = "floor://page/index.html") {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (g_overlay) make_overlay(window, view);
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
    const char* hud_page = nullptr;
    for (int i = 1; i < argc; ++i) {
        tracker = tracker || g_strcmp0(argv[i], "--tracker") == 0;
        hud = hud || g_strcmp0(argv[i], "--hud") == 0;
        ticking = ticking || g_strcmp0(argv[i], "--ticking") == 0;
        map = map || g_strcmp0(argv[i], "--map") == 0;
        stored = stored || g_strcmp0(argv[i], "--stored") == 0;
        g_overlay = g_overlay || g_strcmp0(argv[i], "--overlay") == 0;
        if (g_strcmp0(argv[i], "--hud-page") == 0 && i + 1 < argc) hud_page = argv[++i];
        if (g_strcmp0(argv[i], "--panel-dist") == 0 && i + 1 < argc) g_panel_dist = argv[++i];
    }
    if (hud_page) {
        gchar* text = nullptr;
        GError* error = nullptr;
        if (!g_file_get_contents(hud_page, &text, nullptr, &error)) {
            g_printerr("floor: %s\n", error->message);
            return 1;
        }
        g_ticking_page = std::string(text) + "<script>const TICKING = ['headerUtcClock', 'phaseLeft', 'ruinLeftVal'];</script>";
        g_free(text);
    } else {
        g_ticking_page = kTickingPage;
    }
    g_ticking_page += kTicking;
    ticking = ticking || hud_page;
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
