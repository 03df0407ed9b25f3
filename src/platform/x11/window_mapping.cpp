// Showing, hiding, placing and raising the program's own top-level windows.
// These act on the client window; the window manager moves its frame with it.
#include <X11/Xutil.h>

#include "platform/native.hpp"
#include "platform/x11/clients.hpp"
#include "platform/x11/display.hpp"

namespace vdr::native {
namespace {

// Mapping a withdrawn window shows it; mapping an iconified one asks for it back
// (ICCCM). A shown one is left alone.
void map_if_hidden(x11::Connection& c, Window w) {
    XWindowAttributes a;
    if (XGetWindowAttributes(c.display, w, &a) == 0) return;
    if (a.map_state == IsUnmapped || x11::wm_state(c, w) == x11::kIconicState) XMapWindow(c.display, w);
}

}  // namespace

void window_show(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return;
    map_if_hidden(*c, w);
    XFlush(c->display);
}

void window_hide(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return;
    // Withdrawing (not merely unmapping) tells the manager the window is gone
    // rather than iconified.
    XWithdrawWindow(c->display, w, DefaultScreen(c->display));
    XFlush(c->display);
}

bool window_place(WindowId w, const Rect& r) {
    x11::DisplayUse c;
    XWindowAttributes a;
    if (!c || w == 0 || r.width <= 0 || r.height <= 0 || XGetWindowAttributes(c->display, w, &a) == 0) return false;
    XMoveResizeWindow(c->display, w, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    map_if_hidden(*c, w);
    XFlush(c->display);
    return true;
}

void window_raise(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return;
    XRaiseWindow(c->display, w);
    XFlush(c->display);
}

}  // namespace vdr::native
