// Windows by label: building them from their options, the operations and getters,
// close requests from the window manager.
#include <algorithm>
#include <cmath>

#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

WindowRecord* find_window(App& app, std::string_view label) {
    auto it = app.windows.find(label);
    return it == app.windows.end() ? nullptr : it->second.get();
}

WindowRecord* same_window(App& app, const std::string& label, std::uint64_t serial) {
    WindowRecord* record = find_window(app, label);
    return record && record->serial == serial ? record : nullptr;
}

void destroy_all_windows(App& app) {
    std::vector<GtkWidget*> windows;
    for (auto& [label, record] : app.windows) windows.push_back(GTK_WIDGET(record->window));
    for (GtkWidget* window : windows) gtk_widget_destroy(window);
}

}  // namespace vdr::platform::gtk

namespace vdr::platform {

namespace {

constexpr double kDefaultWidth = 800;
constexpr double kDefaultHeight = 600;

// GTK sizes and places windows in its own units, each `gdk_scale` physical pixels
// wide; the layer's logical pixel is logical_scale() physical ones.
struct Units {
    double per_logical = 1.0;   // physical pixels per logical pixel
    int gdk_scale = 1;          // physical pixels per GTK unit
    double view_scale = 1.0;    // GTK units per CSS pixel that WebKit gives on its own

    int size(double logical) const {
        return std::max(1, static_cast<int>(std::lround(logical * per_logical / gdk_scale)));
    }
    int position(double physical) const { return static_cast<int>(std::floor(physical / gdk_scale)); }
    // The view's zoom level that makes a CSS pixel one logical pixel.
    double zoom() const { return per_logical / gdk_scale / view_scale; }
    // Physical pixels per CSS pixel of a view at that zoom level.
    double screen_pixels(double zoom_level) const { return gdk_scale * view_scale * zoom_level; }
};

Units units_of(const App& app, GtkWindow* window) {
    const int gdk_scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
    return Units{gtk::logical_scale(app, gdk_scale), gdk_scale, gtk::web_view_own_scale(GTK_WIDGET(window))};
}

Failure not_found(const std::string& label) { return fail("window " + label + " not found"); }

// A window operation: carried out on the main thread on the window that has the
// label then, and a no-op when there is none. The native helpers speak to the X
// server over a connection of their own, so the toolkit's requests are put
// through before the operation returns: a native map would otherwise overtake
// the toolkit's, and the window manager would take the window on without the
// states the toolkit writes just before it maps (no taskbar entry, no pager).
template <class Body>
void window_op(const Window& w, Body body) {
    if (!w.app) return;
    gtk::run_on_main(*w.app, [label = w.label, body](App& app) {
        auto* record = gtk::find_window(app, label);
        if (!record) return;
        // Taken first: closing the window frees its record.
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(record->window));
        body(*record);
        gdk_display_sync(display);
    });
}

template <class T, class Body>
Result<T> window_query(const Window& w, Body body) {
    if (!w.app) return fail("window " + w.label + " has no application");
    return gtk::query_on_main<Result<T>>(
        *w.app,
        [label = w.label, body](App& app) -> Result<T> {
            auto* record = gtk::find_window(app, label);
            if (!record) return not_found(label);
            return body(*record);
        },
        fail("the event loop has ended"));
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* record = static_cast<gtk::WindowRecord*>(data);
    App& app = *record->app;
    const std::string label = record->label;
    const std::uint64_t serial = record->serial;
    RunEvent event;
    event.kind = RunEventKind::CloseRequested;
    event.label = label;
    gtk::raise_run_event(app, event);
    // The handler may have closed the window itself.
    if (auto* still = gtk::same_window(app, label, serial); still && !event.prevent)
        gtk_widget_destroy(GTK_WIDGET(still->window));
    return TRUE;
}

// A reparenting window manager gives its frame the client's shapes only when told
// of a change after it took the window on, so a click-through window would catch
// clicks in its frame; the shapes are set again each time the window is mapped.
gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer data) {
    gtk::apply_window_shapes(*static_cast<gtk::WindowRecord*>(data), true);
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* record = static_cast<gtk::WindowRecord*>(data);
    App& app = *record->app;
    g_signal_handlers_disconnect_by_data(record->window, record);
    g_signal_handlers_disconnect_by_data(record->view, record);
    gtk::detach_page_bridge(*record);
    auto it = app.windows.find(record->label);
    if (it != app.windows.end() && it->second.get() == record) app.windows.erase(it);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer data) {
    if (load_event != WEBKIT_LOAD_STARTED && load_event != WEBKIT_LOAD_FINISHED) return;
    auto* record = static_cast<gtk::WindowRecord*>(data);
    // The layer's own notice is no page of the program's.
    if (record->crash_notice_shown) return;
    App& app = *record->app;
    const std::string label = record->label;
    const std::uint64_t serial = record->serial;
    const char* uri = webkit_web_view_get_uri(view);
    const std::string url = uri ? uri : "";
    const bool finished = load_event == WEBKIT_LOAD_FINISHED;
    const std::uint64_t requests = record->load_requests;
    if (!finished) record->page_loaded = false;
    // A copy: the handler may close the window, and the record with it.
    if (PageLoadHandler handler = record->on_page_load)
        handler(app, Window{&app, label}, finished ? PageLoadPhase::Finished : PageLoadPhase::Started,
                url);
    if (!finished) return;
    if (auto* still = gtk::same_window(app, label, serial); still && still->load_requests == requests) {
        still->page_loaded = true;
        gtk::run_pending_scripts(*still);
        gtk::reveal_once_drawn(*still);
    }
}

// The window itself is painted in its background colour, never the theme's: the
// view covers it only once its page has drawn.
gboolean paint_background(GtkWidget*, cairo_t* cr, gpointer data) {
    gdk_cairo_set_source_rgba(cr, static_cast<const GdkRGBA*>(data));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    return FALSE;
}

GdkRGBA rgba_of(const Rgba& c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// A window that cannot be resized gets its size hints from the default size, so
// they are as many physical pixels as the window itself.
void apply_window_options(GtkWindow* window, const WindowOptions& o, const AppContext& context,
                          const Units& units) {
    gtk_window_set_title(window, o.title.c_str());
    const auto size = o.inner_size.value_or(std::array<double, 2>{kDefaultWidth, kDefaultHeight});
    gtk_window_set_default_size(window, units.size(size[0]), units.size(size[1]));
    if (o.position)
        gtk_window_move(window, units.position(std::lround((*o.position)[0] * units.per_logical)),
                        units.position(std::lround((*o.position)[1] * units.per_logical)));
    gtk_window_set_decorated(window, o.decorations);
    gtk_window_set_resizable(window, o.resizable);
    gtk_window_set_deletable(window, o.closable);
    gtk_window_set_skip_taskbar_hint(window, o.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, o.skip_taskbar);
    gtk_window_set_keep_above(window, o.always_on_top);
    if (!o.focused || !o.focusable) gtk_window_set_focus_on_map(window, FALSE);
    if (!o.focusable) gtk_window_set_accept_focus(window, FALSE);
    if (o.transparent) {
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window))))
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
    if (o.background) {
        const GdkRGBA color = rgba_of(*o.background);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
        g_signal_connect_data(window, "draw", G_CALLBACK(paint_background), gdk_rgba_copy(&color),
                              [](gpointer data, GClosure*) { gdk_rgba_free(static_cast<GdkRGBA*>(data)); },
                              GConnectFlags{});
    }
    if (context.window_icon) {
        if (GdkPixbuf* pixbuf = gtk::icon_pixbuf(*context.window_icon)) {
            gtk_window_set_icon(window, pixbuf);
            g_object_unref(pixbuf);
        }
    }
}

void apply_view_options(WebKitWebView* view, const WindowOptions& o, const Units& units) {
    webkit_web_view_set_zoom_level(view, units.zoom());
    // Without a drop target the view takes no drops at all. With one the page sees
    // the drag, and what it does not take is never loaded as the page: WebKit loads
    // no local file for our origin, and the navigation guard refuses the rest.
    if (!o.drag_drop) gtk_drag_dest_unset(GTK_WIDGET(view));
}

// The window manager's maximise, minimise and close functions, once the window has
// its native window. Two options have nothing to act on here: an X11 window draws
// no shadow of its own, and one scheme serves every window, so https_scheme has
// no other form to choose.
void apply_window_functions(GtkWindow* window, const WindowOptions& o) {
    if (o.maximizable && o.minimizable && o.closable) return;
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    if (!native) return;
    int removed = 0;  // with GDK_FUNC_ALL, the other bits are the ones taken away
    if (!o.maximizable) removed |= GDK_FUNC_MAXIMIZE;
    if (!o.minimizable) removed |= GDK_FUNC_MINIMIZE;
    if (!o.closable) removed |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(native, static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

void show_window(gtk::WindowRecord& record) {
    gtk::hold_until_drawn(record);
    gtk_widget_show(GTK_WIDGET(record.window));
    gtk::reveal_once_drawn(record);
}

}  // namespace

std::optional<Window> get_window(App& app, std::string_view label) {
    bool found = gtk::query_on_main<bool>(
        app, [label = std::string(label)](App& a) { return gtk::find_window(a, label) != nullptr; },
        false);
    if (!found) return std::nullopt;
    return Window{&app, std::string(label)};
}

std::vector<std::string> window_labels(App& app) {
    return gtk::query_on_main<std::vector<std::string>>(
        app,
        [](App& a) {
            std::vector<std::string> labels;
            for (auto& [label, record] : a.windows) labels.push_back(label);
            return labels;
        },
        {});
}

Result<Window> build_window(App& app, const WindowOptions& o) {
    if (!on_main_thread(app)) return fail("windows are built on the main thread only");
    if (o.label.empty()) return fail("a window needs a label");
    if (gtk::find_window(app, o.label))
        return fail("a window with the label " + o.label + " already exists");

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    const Units units = units_of(app, window);
    apply_window_options(window, o, app.context, units);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);  // the view holds it from now on
    apply_view_options(view, o, units);
    // The view asks for no size at all, and GTK gives a window whose content asks
    // for none at least 200 x 200: a window that cannot be resized would never be
    // less than 200 pixels high. Any request lets the default size rule.
    gtk_widget_set_size_request(GTK_WIDGET(view), 1, 1);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    auto owned = std::make_unique<gtk::WindowRecord>();
    gtk::WindowRecord& record = *owned;
    record.app = &app;
    record.label = o.label;
    record.serial = app.next_window_serial++;
    record.window = window;
    record.view = view;
    record.content = content;
    record.on_page_load = o.on_page_load;
    record.transparent = o.transparent;
    record.clicks_where_drawn = o.clicks_where_drawn;
    if (o.background) record.view_base = rgba_of(*o.background);
    else if (o.transparent) record.view_base = GdkRGBA{0, 0, 0, 0};
    record.shown_once_drawn = o.shown_once_drawn;
    app.windows.emplace(o.label, std::move(owned));

    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &record);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &record);
    g_signal_connect(window, "map-event", G_CALLBACK(on_map_event), &record);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &record);
    gtk::attach_page_bridge(app, record, units.screen_pixels(webkit_web_view_get_zoom_level(view)));
    gtk::attach_navigation_guard(record);
    gtk::attach_page_dialogs(record);
    gtk::attach_crash_reload(record);
    gtk::apply_view_drawing(record);

    // The load goes first. A view that the window's realize had sized before its
    // page was started now and then spent its first draw after the map in a wait
    // of half a second on its web process, with neither side running meanwhile.
    webkit_web_view_load_uri(view, app_page_url(o.page).c_str());
    // Realized before the window is first shown, so that the native handle, the
    // input shape and the window functions exist by then.
    gtk_widget_realize(GTK_WIDGET(window));
    apply_window_functions(window, o);
    gtk::apply_window_shapes(record);
    if (o.visible) show_window(record);
    return Window{&app, o.label};
}

void window_show(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) { show_window(r); });
}

void window_hide(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) { gtk_widget_hide(GTK_WIDGET(r.window)); });
}

void window_close(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) { gtk_widget_destroy(GTK_WIDGET(r.window)); });
}

void window_load_page(const Window& w, std::string_view page) {
    window_op(w, [url = app_page_url(page)](gtk::WindowRecord& r) {
        // The document being replaced takes no more scripts; they wait for the new page.
        r.page_loaded = false;
        if (r.crash_notice_shown) {
            r.crash_notice_shown = false;
            gtk::apply_window_shapes(r);
        }
        ++r.load_requests;
        webkit_web_view_load_uri(r.view, url.c_str());
    });
}

// Only a minimised window is given back. The toolkit's deiconify of a mapped
// window shows it again, and that raises it: a raise request from a client is
// an activation request to some window managers (xfwm4 focuses the window unless
// its focus-stealing prevention is on), so an overlay put back on screen would
// take the keyboard.
void window_unminimize(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) {
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(r.window));
        if (native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_deiconify(r.window);
    });
}

void window_minimize(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) { gtk_window_iconify(r.window); });
}

void window_set_focus(const Window& w) {
    window_op(w, [](gtk::WindowRecord& r) { gtk_window_present(r.window); });
}

void window_set_always_on_top(const Window& w, bool on) {
    window_op(w, [on](gtk::WindowRecord& r) { gtk_window_set_keep_above(r.window, on); });
}

void window_set_ignore_cursor_events(const Window& w, bool ignore) {
    window_op(w, [ignore](gtk::WindowRecord& r) {
        r.click_through = ignore;
        gtk::apply_window_shapes(r);
    });
}

// On the X window itself (_NET_WM_WINDOW_OPACITY): GTK's own opacity paints a
// see-through window's whole content again at each change, the view included.
void window_set_opacity(const Window& w, double opacity) {
    window_op(w, [opacity](gtk::WindowRecord& r) {
        if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(r.window))) gdk_window_set_opacity(native, opacity);
    });
}

void window_set_size(const Window& w, double logical_width, double logical_height) {
    window_op(w, [logical_width, logical_height](gtk::WindowRecord& r) {
        const Units units = units_of(*r.app, r.window);
        const int width = units.size(logical_width);
        const int height = units.size(logical_height);
        // GTK never makes a window that cannot be resized smaller than its default
        // size, so that size follows.
        if (!gtk_window_get_resizable(r.window)) gtk_window_set_default_size(r.window, width, height);
        gtk_window_resize(r.window, width, height);
    });
}

void window_set_position(const Window& w, std::int32_t physical_x, std::int32_t physical_y) {
    window_op(w, [physical_x, physical_y](gtk::WindowRecord& r) {
        const Units units = units_of(*r.app, r.window);
        gtk_window_move(r.window, units.position(physical_x), units.position(physical_y));
    });
}

Result<bool> window_is_visible(const Window& w) {
    return window_query<bool>(
        w, [](gtk::WindowRecord& r) -> Result<bool> { return gtk_widget_get_visible(GTK_WIDGET(r.window)) != FALSE; });
}

Result<std::string> window_url(const Window& w) {
    return window_query<std::string>(w, [](gtk::WindowRecord& r) -> Result<std::string> {
        const char* uri = webkit_web_view_get_uri(r.view);
        return std::string(uri ? uri : "");
    });
}

Result<std::string> window_title(const Window& w) {
    return window_query<std::string>(w, [](gtk::WindowRecord& r) -> Result<std::string> {
        const char* title = gtk_window_get_title(r.window);
        return std::string(title ? title : "");
    });
}

Result<std::uint64_t> window_native_handle(const Window& w) {
    return window_query<std::uint64_t>(w, [](gtk::WindowRecord& r) -> Result<std::uint64_t> {
        const std::uint64_t id = gtk::x11_window_id(gtk_widget_get_window(GTK_WIDGET(r.window)));
        if (id == 0) return fail("window " + r.label + " has no X11 window");
        return id;
    });
}

}  // namespace vdr::platform
