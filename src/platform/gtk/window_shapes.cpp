// The windows' bounding and input shapes on the desktop. GDK sets them as the X
// server's SHAPE regions of the top-level window; the decision is the layer's
// (window_shapes.hpp). The compositor is followed for as long as the program
// runs: a manager may start, stop or suspend its compositing at any time.
#include "platform/window_shapes.hpp"

#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

bool screen_composited() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen && gdk_screen_is_composited(screen);
}

namespace {

// A null region (the whole window) gives GDK nothing to set: the shape is taken away.
void set_region(GdkWindow* native, const ShapeRegion& region, bool input) {
    cairo_region_t* cairo = nullptr;
    if (region) {
        cairo = cairo_region_create();
        for (const ShapeRect& r : *region) {
            const cairo_rectangle_int_t rect{r.x, r.y, r.width, r.height};
            cairo_region_union_rectangle(cairo, &rect);
        }
    }
    if (input) gdk_window_input_shape_combine_region(native, cairo, 0, 0);
    else gdk_window_shape_combine_region(native, cairo, 0, 0);
    if (cairo) cairo_region_destroy(cairo);
}

void on_composited_changed(GdkScreen*, gpointer data) {
    App& app = *static_cast<App*>(data);
    for (auto& [label, record] : app.windows) {
        apply_view_drawing(*record);
        apply_window_shapes(*record);
    }
    emit_to_all(app, kCompositorEvent, screen_composited());
}

}  // namespace

void apply_window_shapes(WindowRecord& r, bool again) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(r.window));
    if (!native) return;
    // The page's CSS pixel in the window's GDK units, at the view's zoom.
    const double units_per_css = web_view_own_scale(GTK_WIDGET(r.window)) * webkit_web_view_get_zoom_level(r.view);
    const WindowShapes shapes = window_shapes(ShapeFacts{
        .transparent = r.transparent,
        .clicks_where_drawn = r.clicks_where_drawn,
        // An overlay waiting to load its page again shows a notice, and lets the
        // game have the clicks meanwhile.
        .click_through = r.click_through || (r.crash_notice_shown && !gtk_window_get_decorated(r.window)),
        .composited = screen_composited(),
        .held = r.held,
        .drawn = &r.drawn,
        .units_per_css_pixel = units_per_css,
    });
    if (!again && r.shapes == shapes) return;
    if (again || !r.shapes || r.shapes->bounding != shapes.bounding) set_region(native, shapes.bounding, false);
    if (again || !r.shapes || r.shapes->input != shapes.input) set_region(native, shapes.input, true);
    r.shapes = shapes;
}

void follow_compositor(App& app) {
    if (GdkScreen* screen = gdk_screen_get_default())
        g_signal_connect(screen, "composited-changed", G_CALLBACK(on_composited_changed), &app);
}

}  // namespace vdr::platform::gtk

namespace vdr::platform {

bool app_screen_composited(App& app) {
    return gtk::query_on_main<bool>(app, [](App&) { return gtk::screen_composited(); }, false);
}

void window_set_drawn_area(const Window& w, std::vector<DrawnBox> boxes) {
    if (!w.app) return;
    gtk::run_on_main(*w.app, [label = w.label, boxes = std::move(boxes)](App& app) mutable {
        auto* record = gtk::find_window(app, label);
        if (!record) return;
        record->drawn = std::move(boxes);
        gtk::apply_window_shapes(*record);
    });
}

}  // namespace vdr::platform
