#pragma once
// Reading window properties, each in one request.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/x11/display.hpp"

namespace vdr::x11 {

// A format-32 property of this type (WINDOW, CARDINAL, ATOM, or a named type),
// as Xlib hands it over; none when it is absent or of another type or format.
std::optional<std::vector<unsigned long>> read_longs(Connection& c, Window w, Atom property, Atom type);

// A format-8 property of this type, as raw bytes.
std::optional<std::string> read_bytes(Connection& c, Window w, Atom property, Atom type);

}  // namespace vdr::x11
