// The one place that includes GDK's X11 header, whose Xlib macros (Status, None,
// Bool) would clash with the layer's own names elsewhere.
#include "platform/gtk/app_state.hpp"
#include "platform/x11/toolkit_focus.hpp"

#include <gdk/gdkx.h>

namespace vdr::platform::gtk {

std::uint64_t x11_window_id(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
    return static_cast<std::uint64_t>(GDK_WINDOW_XID(window));
}

namespace {

// GTK keeps the window's accept-focus setting and writes it into WM_HINTS at every
// map, so the setting itself follows, not only the toolkit's lower half.
void follow_accept_focus(unsigned long xid, bool accepts) {
    if (!g_main_context_is_owner(g_main_context_default())) return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    GdkWindow* window = gdk_x11_window_lookup_for_display(GDK_X11_DISPLAY(display), xid);
    if (!window) return;  // not one of this program's windows
    gpointer widget = nullptr;
    gdk_window_get_user_data(window, &widget);
    if (GTK_IS_WINDOW(widget)) gtk_window_set_accept_focus(GTK_WINDOW(widget), accepts);
    else gdk_window_set_accept_focus(window, accepts);
}

}  // namespace

void let_toolkit_follow_accept_focus() { x11::follow_accept_focus_with(follow_accept_focus); }

}  // namespace vdr::platform::gtk
