// How many physical pixels the layer's logical pixel covers, and how WebKit scales
// a page on its own. The overlay placement's system DPI is the same factor, so a
// window that it sizes and places takes the rectangle it computed.
#include <algorithm>
#include <cmath>

#include "platform/gtk/app_state.hpp"
#include "platform/native.hpp"
#include "platform/x11/screen.hpp"

namespace vdr::platform::gtk {

namespace {

constexpr double kReferenceDpi = 96.0;

// Read once for the whole run: a window built at one scale keeps it.
std::uint32_t run_xft_dpi() {
    static const std::uint32_t dpi = native::read_xft_dpi();
    return dpi;
}

double scale_for(int gdk_scale) {
    const std::uint32_t dpi = run_xft_dpi();
    // A display that only GDK_SCALE scales keeps GDK's meaning of a logical pixel.
    if (dpi == 0) return std::max(1, gdk_scale);
    return dpi / kReferenceDpi;
}

}  // namespace

double logical_scale(const App&, int gdk_scale) { return scale_for(gdk_scale); }

void settle_font_resolution() {
    // WebKit zooms every page by the font resolution / 96 and takes an unknown
    // resolution (Xft.dpi 0) as -1, which lays pages out at a negative width; the
    // layer counts such a system as 96 DPI, and so does the view then.
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    int xft_dpi = 0;  // the DPI times 1024
    g_object_get(settings, "gtk-xft-dpi", &xft_dpi, nullptr);
    if (xft_dpi <= 0) g_object_set(settings, "gtk-xft-dpi", static_cast<int>(kReferenceDpi * 1024), nullptr);
}

double web_view_own_scale(GtkWidget* widget) {
    const double resolution = gdk_screen_get_resolution(gtk_widget_get_screen(widget));
    return resolution > 0 ? resolution / kReferenceDpi : 1.0;
}

}  // namespace vdr::platform::gtk

namespace vdr::native {

std::uint32_t system_dpi() {
    // GDK gives every monitor of an X display the same scale.
    GdkMonitor* monitor = platform::gtk::primary_gdk_monitor();
    const int gdk_scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return static_cast<std::uint32_t>(std::lround(platform::gtk::kReferenceDpi * platform::gtk::scale_for(gdk_scale)));
}

}  // namespace vdr::native
