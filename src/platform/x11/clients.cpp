/*
 * Finds client windows by two routes. While an EWMH manager answers the check, client_windows
 * takes the lists kept on the root; otherwise, or when neither list can be read, it walks the
 * window tree and looks for WM_STATE. client_of goes the other way, climbing from a given window
 * to the root's child and then searching down again. No window list is kept between calls.
 */
#include "platform/x11/clients.hpp"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/x11/properties.hpp"

namespace vdr::x11 {
namespace {

// When the query fails, as for a window that has vanished, the result is empty and *parent is
// None, which ends the climb in client_of.
std::vector<Window> children_bottom_first(Connection& c, Window w, Window* parent = nullptr) {
    Window root = 0, up = 0;
    Window* kids = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(c.display, w, &root, &up, &kids, &n) != 0) {
        out.assign(kids, kids + n);
        if (parent) *parent = up;
    } else if (parent) {
        *parent = None;
    }
    if (kids) XFree(kids);
    return out;
}

// The first window carrying WM_STATE in w's subtree, w itself first: a
// reparenting window manager puts it on the client inside its frame.
Window client_in(Connection& c, Window w) {
    if (wm_state(c, w)) return w;
    for (Window kid : children_bottom_first(c, w)) {
        if (Window found = client_in(c, kid)) return found;
    }
    return None;
}

// A root child that an application shows: mapped, drawable and not a popup that
// bypasses window management.
bool is_plain_mapped(Connection& c, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(c.display, w, &a) != 0 && a.map_state != IsUnmapped &&
           a.c_class == InputOutput && !a.override_redirect;
}

}  // namespace

std::optional<long> wm_state(Connection& c, Window w) {
    const Atom state = atom(c, "WM_STATE");
    // The property's type is the WM_STATE atom too, hence the same atom twice.
    auto v = read_longs(c, w, state, state);
    if (!v || v->empty()) return std::nullopt;
    return static_cast<long>((*v)[0]);
}

bool ewmh_wm_present(Connection& c) {
    const Atom check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    auto on_root = read_longs(c, c.root, check, XA_WINDOW);
    if (!on_root || on_root->empty() || (*on_root)[0] == None) return false;
    const Window wm = (*on_root)[0];
    auto on_wm = read_longs(c, wm, check, XA_WINDOW);
    return on_wm && !on_wm->empty() && (*on_wm)[0] == wm;
}

std::vector<Window> client_windows(Connection& c) {
    if (ewmh_wm_present(c)) {
        if (auto stacking = read_longs(c, c.root, atom(c, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW)) {
            // Stacking order runs bottom to top, so [A, B, C] is returned as C, B, A. An empty
            // list is still an answer and does not lead to the tree walk.
            return {stacking->rbegin(), stacking->rend()};
        }
        if (auto list = read_longs(c, c.root, atom(c, "_NET_CLIENT_LIST"), XA_WINDOW)) {
            return {list->begin(), list->end()};
        }
    }
    auto tops = children_bottom_first(c, c.root);
    std::reverse(tops.begin(), tops.end());
    std::vector<Window> clients;
    for (Window top : tops) {
        if (Window client = client_in(c, top)) clients.push_back(client);
    }
    // With no WM_STATE anywhere, the plain mapped root children stand in, still topmost first.
    if (!clients.empty()) return clients;
    std::copy_if(tops.begin(), tops.end(), std::back_inserter(clients),
                 [&](Window w) { return is_plain_mapped(c, w); });
    return clients;
}

Window client_of(Connection& c, Window w) {
    if (w == None || w == PointerRoot || w == c.root) return None;
    // Climb to the root's child that holds w.
    Window top = w;
    for (;;) {
        Window parent = None;
        children_bottom_first(c, top, &parent);
        if (parent == None) return None;
        if (parent == c.root) break;
        top = parent;
    }
    // Searching down from the top lets a window beside the client in its frame lead to that
    // client.
    if (Window client = client_in(c, top)) return client;
    return top;
}

}  // namespace vdr::x11
