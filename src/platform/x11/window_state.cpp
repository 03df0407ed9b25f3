// Keep-above, ownership and no-activate on the program's own windows, as EWMH
// and ICCCM let a client ask for them.
//
// Keep-above: a mapped, managed window asks the window manager with a
// _NET_WM_STATE message; a withdrawn one (or one no manager handles yet) carries
// the state in its own _NET_WM_STATE property, which the manager reads when it
// maps the window. Without a window manager the window is simply raised.
//
// Ownership: WM_TRANSIENT_FOR. EWMH lets a manager stack a focused fullscreen
// window above keep-above windows (openbox and KWin do), but a transient stays
// above its parent in every manager, so an overlay owned by the game stays in
// sight over it; and the overlay stays managed, so it is still in the client
// list. The manager reads a change of the property at once.
//
// No-activate: the WM_HINTS input field is False and WM_TAKE_FOCUS is left out of
// WM_PROTOCOLS (ICCCM's "no input" model: the manager never gives such a window
// the focus on a click, and never asks the toolkit to take it), and the window's
// _NET_WM_USER_TIME is 0 (EWMH: not focused when it maps). Turning it off sets
// the input field back to True (the "passive" model: the manager focuses the
// window itself). A manager that listed WM_TAKE_FOCUS when it took the window on
// may still send it; the toolkit, told of each change (toolkit_focus.hpp), then
// leaves the focus where it is.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/native.hpp"
#include "platform/x11/client_message.hpp"
#include "platform/x11/clients.hpp"
#include "platform/x11/display.hpp"
#include "platform/x11/properties.hpp"
#include "platform/x11/toolkit_focus.hpp"

namespace vdr::x11 {
namespace {
AcceptFocusFollower g_accept_focus_follower = nullptr;
}  // namespace

void follow_accept_focus_with(AcceptFocusFollower follower) { g_accept_focus_follower = follower; }

}  // namespace vdr::x11

namespace vdr::native {
namespace {

constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

bool managed(x11::Connection& c, Window w) {
    auto state = x11::wm_state(c, w);
    return state && (*state == x11::kNormalState || *state == x11::kIconicState);
}

std::vector<unsigned long> net_wm_state(x11::Connection& c, Window w) {
    return x11::read_longs(c, w, x11::atom(c, "_NET_WM_STATE"), XA_ATOM).value_or(std::vector<unsigned long>{});
}

void write_atoms(x11::Connection& c, Window w, Atom property, const std::vector<unsigned long>& atoms) {
    XChangeProperty(c.display, w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// The window that carries _NET_WM_USER_TIME: the toolkit may keep it on a
// helper window named by _NET_WM_USER_TIME_WINDOW.
Window user_time_window(x11::Connection& c, Window w) {
    auto named = x11::read_longs(c, w, x11::atom(c, "_NET_WM_USER_TIME_WINDOW"), XA_WINDOW);
    return named && !named->empty() && (*named)[0] != None ? (*named)[0] : w;
}

void set_take_focus_protocol(x11::Connection& c, Window w, bool present) {
    Atom* list = nullptr;
    int count = 0;
    std::vector<Atom> protocols;
    if (XGetWMProtocols(c.display, w, &list, &count) != 0) protocols.assign(list, list + count);
    if (list) XFree(list);
    const Atom take_focus = x11::atom(c, "WM_TAKE_FOCUS");
    const bool has = std::find(protocols.begin(), protocols.end(), take_focus) != protocols.end();
    if (has == present) return;
    if (present) protocols.push_back(take_focus);
    else std::erase(protocols, take_focus);
    XSetWMProtocols(c.display, w, protocols.data(), static_cast<int>(protocols.size()));
}

// What an owner did to its window with itself undone: minimised with it (the
// client maps an iconic window to have it back, ICCCM), or on its desktop. A
// withdrawn window is hidden by its program and stays so.
void bring_back(x11::Connection& c, Window w) {
    const auto state = x11::wm_state(c, w);
    if (state == x11::kIconicState) XMapWindow(c.display, w);
    if (!managed(c, w)) return;
    const Atom desktop = x11::atom(c, "_NET_WM_DESKTOP");
    const auto current = x11::read_longs(c, c.root, x11::atom(c, "_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    const auto on = x11::read_longs(c, w, desktop, XA_CARDINAL);
    constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
    if (current && !current->empty() && on && !on->empty() && (*on)[0] != (*current)[0] && (*on)[0] != kAllDesktops)
        x11::send_client_message(c, c.root, w, desktop, x11::kToWindowManager,
                                 {static_cast<long>((*current)[0]), kSourceApplication});
}

}  // namespace

bool window_has_noactivate(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return false;
    bool no_input = false;
    if (XWMHints* hints = XGetWMHints(c->display, w)) {
        no_input = (hints->flags & InputHint) && hints->input == False;
        XFree(hints);
    }
    return no_input;
}

void window_set_noactivate(WindowId w, bool on) {
    x11::DisplayUse c;
    if (!c || w == 0) return;
    XWMHints hints{};
    if (XWMHints* current = XGetWMHints(c->display, w)) {
        hints = *current;
        XFree(current);
    }
    hints.flags |= InputHint;
    hints.input = on ? False : True;
    XSetWMHints(c->display, w, &hints);
    if (on) {
        set_take_focus_protocol(*c, w, false);
        const unsigned long zero = 0;
        XChangeProperty(c->display, user_time_window(*c, w), x11::atom(*c, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&zero), 1);
    }
    XFlush(c->display);
    if (x11::g_accept_focus_follower) x11::g_accept_focus_follower(w, !on);
}

void window_set_topmost(WindowId w, bool on) {
    x11::DisplayUse c;
    if (!c || w == 0) return;
    const Atom above = x11::atom(*c, "_NET_WM_STATE_ABOVE");
    auto state = net_wm_state(*c, w);
    const bool has = std::find(state.begin(), state.end(), above) != state.end();
    if (!x11::ewmh_wm_present(*c)) {
        if (on) XRaiseWindow(c->display, w);
    } else if (managed(*c, w)) {
        // The manager keeps the property up to date; asking again for what it
        // shows already would only add traffic.
        if (has != on)
            x11::send_client_message(*c, c->root, w, x11::atom(*c, "_NET_WM_STATE"), x11::kToWindowManager,
                                     {on ? kStateAdd : kStateRemove, static_cast<long>(above), 0, kSourceApplication});
    } else if (has != on) {
        if (on) state.push_back(above);
        else std::erase(state, above);
        write_atoms(*c, w, x11::atom(*c, "_NET_WM_STATE"), state);
    }
    XFlush(c->display);
}

bool window_set_owner(WindowId w, WindowId owner) {
    x11::DisplayUse c;
    XWindowAttributes a;
    if (!c || w == 0 || w == owner || XGetWindowAttributes(c->display, w, &a) == 0) return false;
    if (owner != 0 && XGetWindowAttributes(c->display, owner, &a) == 0) return false;
    Window current = None;
    const bool has = XGetTransientForHint(c->display, w, &current) != 0 && current != None;
    if (has ? current == owner : owner == 0) return true;
    if (owner == 0) XDeleteProperty(c->display, w, XA_WM_TRANSIENT_FOR);
    else XSetTransientForHint(c->display, w, owner);
    if (has) bring_back(*c, w);
    // Xfwm4 restacks a managed window by its new owner only when its layer
    // changes, so a keep-above window asks for its state again.
    const Atom above = x11::atom(*c, "_NET_WM_STATE_ABOVE");
    auto state = net_wm_state(*c, w);
    if (x11::ewmh_wm_present(*c) && managed(*c, w) && std::find(state.begin(), state.end(), above) != state.end()) {
        for (long action : {kStateRemove, kStateAdd})
            x11::send_client_message(*c, c->root, w, x11::atom(*c, "_NET_WM_STATE"), x11::kToWindowManager,
                                     {action, static_cast<long>(above), 0, kSourceApplication});
    }
    XFlush(c->display);
    return true;
}

}  // namespace vdr::native
