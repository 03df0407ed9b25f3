#include "platform/x11/properties.hpp"

namespace vdr::x11 {
namespace {

// Generous for client lists and titles alike; a longer value is cut, not refused.
constexpr long kMaxLongs = 1 << 18;

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~Property() {
        if (data) XFree(data);
    }
};

bool fetch(Connection& c, Window w, Atom property, Atom type, long length, Property& out) {
    unsigned long after = 0;
    const int status = XGetWindowProperty(c.display, w, property, 0, length, False, type, &out.type,
                                          &out.format, &out.count, &after, &out.data);
    return status == Success && out.type != None && (type == AnyPropertyType || out.type == type);
}

}  // namespace

std::optional<std::vector<unsigned long>> read_longs(Connection& c, Window w, Atom property, Atom type) {
    Property p;
    if (!fetch(c, w, property, type, kMaxLongs, p) || p.format != 32) return std::nullopt;
    // Xlib widens format-32 items to long, whatever the wire size.
    const auto* items = reinterpret_cast<const unsigned long*>(p.data);
    return std::vector<unsigned long>(items, items + p.count);
}

std::optional<std::string> read_bytes(Connection& c, Window w, Atom property, Atom type) {
    Property p;
    if (!fetch(c, w, property, type, kMaxLongs, p) || p.format != 8) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

}  // namespace vdr::x11
