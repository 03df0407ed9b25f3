// The client list followed by the X server's own change notices, on one
// connection kept for it and read from the main loop when it has something to
// say: nothing is asked of the server while nothing changes, whatever the
// number of windows.
//
// With an EWMH window manager the list is the root's _NET_CLIENT_LIST, told by a
// PropertyNotify on the root; without one it is what stands in for it
// (clients.hpp), told by the root's substructure notices. Each listed window is
// watched for the properties that the list keeps of it (its process, its owner)
// and for what shows that the manager took it on anew: a manager takes a window
// on once a map, in a new frame, and forgets it, with the windows it kept above
// it, when the window is withdrawn (WM_STATE deleted or Withdrawn), reparented
// or destroyed. A quick unmap and map, or a new window that gets the id of one
// just destroyed, may leave the list as it was, but never those notices.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <glib-unix.h>

#include <algorithm>
#include <memory>

#include "platform/native.hpp"
#include "platform/x11/clients.hpp"
#include "platform/x11/display.hpp"
#include "platform/x11/properties.hpp"

namespace vdr::native {
namespace {

constexpr long kClientEvents = PropertyChangeMask | StructureNotifyMask;

struct Follower {
    std::unique_ptr<x11::Connection> conn;
    guint source = 0;
    std::function<void()> changed;
    bool with_manager = false;
    std::vector<ClientWindow> listed;  // topmost first
    std::uint64_t last_round = 0;
};

// Lives to the end of the process: the main loop may still run it during exit.
Follower& follower() {
    static auto* f = new Follower;
    return *f;
}

ClientWindow* find(Follower& f, Window w) {
    for (auto& client : f.listed)
        if (client.id == w) return &client;
    return nullptr;
}

long root_events(bool with_manager) { return PropertyChangeMask | (with_manager ? 0 : SubstructureNotifyMask); }

void read_facts(x11::Connection& c, ClientWindow& client) {
    const auto pid = x11::read_longs(c, client.id, x11::atom(c, "_NET_WM_PID"), XA_CARDINAL);
    client.pid = pid && !pid->empty() ? std::optional(static_cast<std::uint32_t>((*pid)[0])) : std::nullopt;
    client.program = client.pid ? process_image_path(*client.pid) : std::nullopt;
    Window owner = None;
    client.owner = XGetTransientForHint(c.display, client.id, &owner) != 0 ? owner : None;
}

bool same_facts(const ClientWindow& a, const ClientWindow& b) {
    return a.pid == b.pid && a.program == b.program && a.owner == b.owner;
}

// The list read again; true when it is not what it was.
bool read_list(Follower& f) {
    x11::Connection& c = *f.conn;
    const bool with_manager = x11::ewmh_wm_present(c);
    if (with_manager != f.with_manager) {
        f.with_manager = with_manager;
        XSelectInput(c.display, c.root, root_events(with_manager));
    }
    std::vector<ClientWindow> next;
    bool changed = false;
    for (Window w : x11::client_windows(c)) {
        if (const ClientWindow* known = find(f, w)) {
            next.push_back(*known);
            continue;
        }
        // Watched before it is read, so that no change falls between the two.
        XSelectInput(c.display, w, kClientEvents);
        ClientWindow fresh;
        fresh.id = w;
        fresh.managed_round = ++f.last_round;
        read_facts(c, fresh);
        next.push_back(std::move(fresh));
        changed = true;
    }
    for (const ClientWindow& old : f.listed) {
        if (std::none_of(next.begin(), next.end(), [&](const ClientWindow& n) { return n.id == old.id; })) {
            XSelectInput(c.display, old.id, NoEventMask);
            changed = true;
        }
    }
    changed = changed || next.size() != f.listed.size() ||
              !std::equal(next.begin(), next.end(), f.listed.begin(),
                          [](const ClientWindow& a, const ClientWindow& b) { return a.id == b.id; });
    f.listed = std::move(next);
    return changed;
}

void forget_manager_link(Follower& f, ClientWindow& client, bool& changed) {
    client.managed_round = ++f.last_round;
    changed = true;
}

void take(Follower& f, const XEvent& e, bool& list_dirty, bool& changed) {
    x11::Connection& c = *f.conn;
    switch (e.type) {
    case PropertyNotify: {
        const XPropertyEvent& p = e.xproperty;
        if (p.window == c.root) {
            if (p.atom == x11::atom(c, "_NET_CLIENT_LIST") || p.atom == x11::atom(c, "_NET_SUPPORTING_WM_CHECK"))
                list_dirty = true;
            return;
        }
        ClientWindow* client = find(f, p.window);
        if (!client) return;
        if (p.atom == x11::atom(c, "_NET_WM_PID") || p.atom == XA_WM_TRANSIENT_FOR) {
            const ClientWindow before = *client;
            read_facts(c, *client);
            changed = changed || !same_facts(before, *client);
        } else if (p.atom == x11::atom(c, "WM_STATE")) {
            const auto state = p.state == PropertyDelete ? std::nullopt : x11::wm_state(c, p.window);
            if (!state || *state == x11::kWithdrawnState) forget_manager_link(f, *client, changed);
        }
        return;
    }
    case ReparentNotify:
        if (ClientWindow* client = find(f, e.xreparent.window)) forget_manager_link(f, *client, changed);
        if (!f.with_manager) list_dirty = true;
        return;
    case DestroyNotify:
        if (ClientWindow* client = find(f, e.xdestroywindow.window)) {
            // Gone for good: the id, when it comes back, is a new window.
            const Window gone = client->id;
            std::erase_if(f.listed, [gone](const ClientWindow& w) { return w.id == gone; });
            changed = true;
        }
        if (!f.with_manager) list_dirty = true;
        return;
    case CreateNotify:
    case MapNotify:
    case UnmapNotify:
        if (!f.with_manager && e.xany.window == c.root) list_dirty = true;
        return;
    default:
        return;
    }
}

// Every notice that has come, each read once; the callback told once after all.
void drain(Follower& f) {
    bool changed = false;
    for (bool list_dirty = false;;) {
        while (XPending(f.conn->display) > 0) {
            XEvent e;
            XNextEvent(f.conn->display, &e);
            take(f, e, list_dirty, changed);
        }
        if (!list_dirty) break;
        list_dirty = false;
        changed = read_list(f) || changed;
    }
    if (changed && f.changed) f.changed();
}

gboolean on_readable(gint, GIOCondition, gpointer) {
    drain(follower());
    return G_SOURCE_CONTINUE;
}

void stop(Follower& f) {
    if (f.source) g_source_remove(f.source);
    f.source = 0;
    x11::close_kept_connection(f.conn);
    f.listed.clear();
}

}  // namespace

void follow_client_windows(std::function<void()> changed) {
    Follower& f = follower();
    f.changed = std::move(changed);
    if (!f.changed) {
        stop(f);
        return;
    }
    if (f.conn) return;
    f.conn = x11::open_kept_connection();
    if (!f.conn) return;
    f.with_manager = x11::ewmh_wm_present(*f.conn);
    XSelectInput(f.conn->display, f.conn->root, root_events(f.with_manager));
    (void)read_list(f);
    f.source = g_unix_fd_add(ConnectionNumber(f.conn->display), G_IO_IN, on_readable, nullptr);
    // Notices that came while the list was read are in Xlib's queue, where the
    // main loop does not look.
    const auto told = std::move(f.changed);
    f.changed = nullptr;
    drain(f);
    f.changed = told;
}

std::vector<ClientWindow> followed_client_windows() { return follower().listed; }

}  // namespace vdr::native
