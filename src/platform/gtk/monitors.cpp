// Monitors as GDK reports them, turned into physical pixels (GDK gives them in its
// own units and an integer scale factor per monitor). The rectangle stays physical,
// like the positions a window is moved to and the native placement's screen; the
// scale is the layer's physical pixels per logical pixel, the factor its window
// sizes are multiplied by, so that a caller turns a logical size into the
// physical rectangle the window will take.
#include <algorithm>

#include "platform/gtk/app_state.hpp"

namespace vdr::platform {

namespace {

Monitor physical_monitor(const App& app, GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    Monitor m;
    m.x = area.x * scale;
    m.y = area.y * scale;
    m.width = static_cast<std::uint32_t>(std::max(0, area.width * scale));
    m.height = static_cast<std::uint32_t>(std::max(0, area.height * scale));
    m.scale = gtk::logical_scale(app, scale);
    return m;
}

// The primary monitor; the first one when the display names none (an X server
// without a RandR primary output).
std::optional<Monitor> primary_monitor(const App& app) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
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
