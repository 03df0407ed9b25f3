// Monitors as GDK reports them, turned into physical pixels (GDK gives them in its
// own units and an integer scale factor per monitor). The rectangle stays physical,
// like the positions a window is moved to and the native placement's screen; the
// scale is the layer's physical pixels per logical pixel, the factor its window
// sizes are multiplied by, so that a caller turns a logical size into the
// physical rectangle the window will take. The overlay placement's screen is
// the same primary monitor, so that what it computes lies on one real monitor.
#include <algorithm>

#include "platform/gtk/app_state.hpp"
#include "platform/native.hpp"

namespace vdr::platform {

namespace gtk {

GdkMonitor* primary_gdk_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    return monitor;
}

}  // namespace gtk

namespace {

native::Rect physical_area(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    return native::Rect{area.x * scale, area.y * scale, std::max(0, area.width * scale),
                        std::max(0, area.height * scale)};
}

Monitor physical_monitor(const App& app, GdkMonitor* monitor) {
    const native::Rect area = physical_area(monitor);
    Monitor m;
    m.x = area.x;
    m.y = area.y;
    m.width = static_cast<std::uint32_t>(area.width);
    m.height = static_cast<std::uint32_t>(area.height);
    m.scale = gtk::logical_scale(app, std::max(1, gdk_monitor_get_scale_factor(monitor)));
    return m;
}

std::optional<Monitor> primary_monitor(const App& app) {
    GdkMonitor* monitor = gtk::primary_gdk_monitor();
    if (!monitor) return std::nullopt;
    return physical_monitor(app, monitor);
}

std::optional<Monitor> query_monitor(App& app, std::function<std::optional<Monitor>(App&)> query) {
    return gtk::query_on_main<std::optional<Monitor>>(app, std::move(query), std::nullopt);
}

}  // namespace

std::optional<Monitor> window_current_monitor(const Window& w) {
    if (!w.app) return std::nullopt;
    return query_monitor(*w.app, [label = w.label](App& app) -> std::optional<Monitor> {
        auto* record = gtk::find_window(app, label);
        if (!record) return std::nullopt;
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(record->window));
        if (!native) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(native), native);
        if (!monitor) return std::nullopt;
        return physical_monitor(app, monitor);
    });
}

std::optional<Monitor> window_primary_monitor(const Window& w) {
    if (!w.app) return std::nullopt;
    return query_monitor(*w.app, [label = w.label](App& app) -> std::optional<Monitor> {
        if (!gtk::find_window(app, label)) return std::nullopt;
        return primary_monitor(app);
    });
}

std::optional<Monitor> app_primary_monitor(App& app) {
    return query_monitor(app, [](App& a) { return primary_monitor(a); });
}

std::vector<Monitor> app_available_monitors(App& app) {
    return gtk::query_on_main<std::vector<Monitor>>(
        app,
        [](App& a) {
            std::vector<Monitor> monitors;
            GdkDisplay* display = gdk_display_get_default();
            if (!display) return monitors;
            for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
                monitors.push_back(physical_monitor(a, gdk_display_get_monitor(display, i)));
            return monitors;
        },
        {});
}

}  // namespace vdr::platform

namespace vdr::native {

Rect primary_screen() {
    GdkMonitor* monitor = platform::gtk::primary_gdk_monitor();
    return monitor ? platform::physical_area(monitor) : Rect{0, 0, 0, 0};
}

}  // namespace vdr::native
