#pragma once
// Client messages: how a client asks the window manager (or another client) to
// act on a window.
#include <X11/Xlib.h>

#include <initializer_list>

#include "platform/x11/display.hpp"

namespace vdr::x11 {

// A format-32 message about `about`, sent to `destination` with this event mask.
void send_client_message(Connection& c, Window destination, Window about, Atom type, long mask,
                         std::initializer_list<long> data);

// The mask a message to the window manager through the root window needs (EWMH).
inline constexpr long kToWindowManager = SubstructureRedirectMask | SubstructureNotifyMask;

}  // namespace vdr::x11
