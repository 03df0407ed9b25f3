#include "platform/x11/display.hpp"

#include <mutex>
#include <vector>

#include "platform/native.hpp"

namespace vdr::x11 {
namespace {

// The connections opened on this thread, newest last: an error is delivered on
// the thread that reads the reply, which for these connections is always theirs.
thread_local std::vector<Display*> t_own_displays;
thread_local Connection* t_current = nullptr;
thread_local std::unique_ptr<Connection> t_session;
thread_local int t_session_depth = 0;

XErrorHandler g_previous_handler = nullptr;

int swallow_own_errors(Display* d, XErrorEvent* e) {
    for (Display* own : t_own_displays) {
        if (own == d) return 0;
    }
    return g_previous_handler ? g_previous_handler(d, e) : 0;
}

std::unique_ptr<Connection> open_connection() {
    static std::once_flag handler_once;
    std::call_once(handler_once, [] { g_previous_handler = XSetErrorHandler(swallow_own_errors); });
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return nullptr;
    t_own_displays.push_back(d);
    auto c = std::make_unique<Connection>();
    c->display = d;
    c->root = DefaultRootWindow(d);
    return c;
}

void close_connection(std::unique_ptr<Connection>& c) {
    if (!c) return;
    // Requests still queued (a raise, a key release) must reach the server, and
    // their errors must still land on this thread's handler entry.
    XSync(c->display, False);
    std::erase(t_own_displays, c->display);
    XCloseDisplay(c->display);
    c.reset();
}

}  // namespace

std::unique_ptr<Connection> open_kept_connection() { return open_connection(); }

void close_kept_connection(std::unique_ptr<Connection>& c) { close_connection(c); }

DisplayUse::DisplayUse() {
    if (t_current == nullptr) {
        own_ = open_connection();
        t_current = own_.get();
    }
    conn_ = t_current;
}

DisplayUse::~DisplayUse() {
    if (own_) {
        t_current = nullptr;
        close_connection(own_);
    }
}

Atom atom(Connection& c, const char* name) {
    auto it = c.atoms.find(name);
    if (it != c.atoms.end()) return it->second;
    const Atom a = XInternAtom(c.display, name, False);
    c.atoms.emplace(name, a);
    return a;
}

}  // namespace vdr::x11

namespace vdr::native {

Session::Session() {
    if (x11::t_session_depth++ == 0 && x11::t_current == nullptr) {
        x11::t_session = x11::open_connection();
        x11::t_current = x11::t_session.get();
    }
}

Session::~Session() {
    if (--x11::t_session_depth == 0 && x11::t_session) {
        x11::t_current = nullptr;
        x11::close_connection(x11::t_session);
    }
}

}  // namespace vdr::native
