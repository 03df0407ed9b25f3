// Key events through the XTest extension: they reach whichever window has the
// input focus, as typed keys do.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/native.hpp"
#include "platform/x11/display.hpp"

namespace vdr::native {

bool keys_available() {
    x11::DisplayUse c;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    return c && XTestQueryExtension(c->display, &event_base, &error_base, &major, &minor);
}

bool send_key(Key key, bool press) {
    x11::DisplayUse c;
    if (!c) return false;
    const KeySym sym = key == Key::LeftAlt ? XK_Alt_L : XK_x;
    const KeyCode code = XKeysymToKeycode(c->display, sym);
    if (code == 0) return false;
    const bool sent = XTestFakeKeyEvent(c->display, code, press ? True : False, CurrentTime) != 0;
    XFlush(c->display);
    return sent;
}

}  // namespace vdr::native
