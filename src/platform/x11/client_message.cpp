/*
 * Packs the values into a zeroed ClientMessage event, at most the five longs it can hold, and
 * leaves flushing the connection to the caller.
 */
#include "platform/x11/client_message.hpp"

namespace vdr::x11 {

void send_client_message(Connection& c, Window destination, Window about, Atom type, long mask,
                         std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    int i = 0;
    for (long v : data) e.xclient.data.l[i++] = v;
    XSendEvent(c.display, destination, False, mask, &e);
}

}  // namespace vdr::x11
