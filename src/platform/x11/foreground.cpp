// The foreground window: the window manager's active window, or the input focus
// when no window manager runs.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <initializer_list>
#include <thread>

#include "platform/native.hpp"
#include "platform/x11/client_message.hpp"
#include "platform/x11/clients.hpp"
#include "platform/x11/display.hpp"
#include "platform/x11/properties.hpp"

namespace vdr::native {
namespace {

// X is asynchronous: a focus request takes effect once the server, and any
// window manager, has acted on it. Beside a running game a window manager can
// take a while to; the wait ends as soon as it has.
constexpr auto kFocusWait = std::chrono::milliseconds(1000);
constexpr auto kFocusPoll = std::chrono::milliseconds(5);

// EWMH source indication of a pager: window managers honour it over their
// focus-stealing prevention, as the user asked for this window.
constexpr long kSourcePager = 2;

Window foreground_on(x11::Connection& c) {
    if (x11::ewmh_wm_present(c)) {
        if (auto active = x11::read_longs(c, c.root, x11::atom(c, "_NET_ACTIVE_WINDOW"), XA_WINDOW)) {
            return active->empty() ? None : (*active)[0];
        }
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(c.display, &focus, &revert);
    return x11::client_of(c, focus);
}

bool has_protocol(x11::Connection& c, Window w, Atom protocol) {
    Atom* list = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(c.display, w, &list, &count) != 0) {
        for (int i = 0; i < count; ++i) found = found || list[i] == protocol;
    }
    if (list) XFree(list);
    return found;
}

// Without a window manager this program hands the focus over itself, the way
// ICCCM asks a window manager to: a window whose hints refuse input and that
// does not take focus on request never gets it.
void give_focus(x11::Connection& c, Window w) {
    bool takes_input = true;
    if (XWMHints* hints = XGetWMHints(c.display, w)) {
        if (hints->flags & InputHint) takes_input = hints->input != False;
        XFree(hints);
    }
    if (takes_input) XSetInputFocus(c.display, w, RevertToParent, CurrentTime);
    const Atom take_focus = x11::atom(c, "WM_TAKE_FOCUS");
    if (has_protocol(c, w, take_focus)) {
        x11::send_client_message(c, w, w, x11::atom(c, "WM_PROTOCOLS"), NoEventMask,
                            {static_cast<long>(take_focus), CurrentTime});
    }
}

}  // namespace

WindowId foreground_window() {
    x11::DisplayUse c;
    return c ? foreground_on(*c) : 0;
}

bool set_foreground_window(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return false;
    Display* d = c->display;
    // Mapping an iconified client asks for it back (ICCCM); a shown one is untouched.
    if (x11::wm_state(*c, w) == x11::kIconicState) XMapWindow(d, w);
    XRaiseWindow(d, w);
    if (x11::ewmh_wm_present(*c)) {
        x11::send_client_message(*c, c->root, w, x11::atom(*c, "_NET_ACTIVE_WINDOW"),
                                 x11::kToWindowManager, {kSourcePager, CurrentTime, 0});
    } else {
        give_focus(*c, w);
    }
    XFlush(d);
    const auto deadline = std::chrono::steady_clock::now() + kFocusWait;
    for (;;) {
        if (foreground_on(*c) == w) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kFocusPoll);
    }
}

}  // namespace vdr::native
