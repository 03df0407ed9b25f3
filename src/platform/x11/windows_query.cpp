// What the native side reads of the desktop's top-level windows.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/native.hpp"
#include "platform/x11/clients.hpp"
#include "platform/x11/display.hpp"
#include "platform/x11/properties.hpp"

namespace vdr::native {
namespace {

// A Latin-1 byte is its own code point, so bytes below 0x80 are copied and the rest become two
// bytes, the top two bits in the first and the low six in the second. 0xE9 gives 0xC0 | 3 = 0xC3,
// then 0x80 | 0x29 = 0xA9.
std::string latin1_to_utf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    // Read as unsigned, because where char is signed a byte from 0x80 up would be negative and
    // pass for ASCII.
    for (unsigned char ch : latin1) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// The legacy WM_NAME, in whichever encoding the client chose.
std::optional<std::string> legacy_name(x11::Connection& c, Window w) {
    XTextProperty text{};
    if (XGetWMName(c.display, w, &text) == 0) return std::nullopt;
    std::optional<std::string> out;
    // nitems counts bytes only when the format is 8, so the view is not used before the format
    // check below.
    const std::string_view bytes(reinterpret_cast<const char*>(text.value), text.value ? text.nitems : 0);
    if (text.format != 8) {
        // Not a text at all.
    } else if (text.encoding == XA_STRING) {
        out = latin1_to_utf8(bytes);
    } else if (text.encoding == x11::atom(c, "UTF8_STRING")) {
        out = std::string(bytes);
    } else {
        char** list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted, and only negative ones
        // are errors, so a partly converted name is still accepted. Of several strings the first
        // is taken.
        if (Xutf8TextPropertyToTextList(c.display, &text, &list, &count) >= Success && count > 0) {
            out = std::string(list[0]);
        }
        if (list) XFreeStringList(list);
    }
    // The names above were copied into out, so Xlib's buffer can go on every path that reaches
    // here.
    if (text.value) XFree(text.value);
    return out;
}

}  // namespace

std::vector<WindowId> top_level_windows() {
    x11::DisplayUse c;
    if (!c) return {};
    auto clients = x11::client_windows(*c);
    return {clients.begin(), clients.end()};
}

std::optional<std::uint32_t> window_process_id(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return std::nullopt;
    auto pid = x11::read_longs(*c, w, x11::atom(*c, "_NET_WM_PID"), XA_CARDINAL);
    if (!pid || pid->empty()) return std::nullopt;
    return static_cast<std::uint32_t>((*pid)[0]);
}

std::optional<std::string> window_text(WindowId w) {
    x11::DisplayUse c;
    if (!c || w == 0) return std::nullopt;
    // A name read here wins outright; the legacy property is consulted only when this read gives
    // nothing.
    if (auto name = x11::read_bytes(*c, w, x11::atom(*c, "_NET_WM_NAME"), x11::atom(*c, "UTF8_STRING"))) {
        return name;
    }
    return legacy_name(*c, w);
}

std::optional<Rect> window_rect(WindowId w) {
    x11::DisplayUse c;
    XWindowAttributes a;
    if (!c || w == 0 || XGetWindowAttributes(c->display, w, &a) == 0) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which is the frame under a
    // reparenting manager. Translating the window's own origin to the root gives desktop
    // coordinates.
    if (!XTranslateCoordinates(c->display, w, c->root, 0, 0, &x, &y, &child)) return std::nullopt;
    return Rect{x, y, a.width, a.height};
}

// Shown by its application: mapped (even while its frame is hidden, as on
// another desktop), or iconified by the window manager.
bool window_is_visible(WindowId w) {
    x11::DisplayUse c;
    XWindowAttributes a;
    if (!c || w == 0 || XGetWindowAttributes(c->display, w, &a) == 0) return false;
    return a.map_state != IsUnmapped || x11::wm_state(*c, w) == x11::kIconicState;
}

WindowId window_owner(WindowId w) {
    x11::DisplayUse c;
    Window owner = None;
    // None is 0, so a hint that names no window reads the same as no hint.
    if (!c || w == 0 || XGetTransientForHint(c->display, w, &owner) == 0) return 0;
    return owner;
}

}  // namespace vdr::native
