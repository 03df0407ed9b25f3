#pragma once
// The X connection behind the native functions. A call made while a session is
// open on its thread uses the session's connection; any other call opens one of
// its own and closes it on return. X errors on these connections are swallowed:
// a window that vanishes between two requests must not end the process, and each
// request's own result already tells whether it worked.
#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>

namespace vdr::x11 {

struct Connection {
    Display* display = nullptr;
    Window root = 0;
    std::map<std::string, Atom, std::less<>> atoms;
};

// The thread's current connection for the length of one native call; empty when
// no X server can be reached.
class DisplayUse {
public:
    DisplayUse();
    ~DisplayUse();
    DisplayUse(const DisplayUse&) = delete;
    DisplayUse& operator=(const DisplayUse&) = delete;

    explicit operator bool() const { return conn_ != nullptr; }
    Connection& operator*() const { return *conn_; }
    Connection* operator->() const { return conn_; }

private:
    Connection* conn_ = nullptr;
    std::unique_ptr<Connection> own_;
};

// A connection of this thread that its caller keeps beyond one call (read from
// this thread only, its errors swallowed as the others'); none when no X server
// can be reached. Closed with close_kept_connection on the same thread.
std::unique_ptr<Connection> open_kept_connection();
void close_kept_connection(std::unique_ptr<Connection>& c);

// The atom of this name on the connection, interned once per connection.
Atom atom(Connection& c, const char* name);

}  // namespace vdr::x11
