// The one place that includes GDK's X11 header, whose Xlib macros (Status, None,
// Bool) would clash with the layer's own names elsewhere.
#include "platform/gtk/app_state.hpp"

#include <gdk/gdkx.h>

namespace vdr::platform::gtk {

std::uint64_t x11_window_id(GdkWindow* window) {
    if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
    return static_cast<std::uint64_t>(GDK_WINDOW_XID(window));
}

}  // namespace vdr::platform::gtk
