// Drives the X11 window functions of native.hpp on the current display,
// one command a line on standard input, one JSON answer a line on standard output:
//   map WIDTH HEIGHT TITLE    maps an undecorated top-level window of this process,
//                             as the overlays are (_NET_WM_PID, WM_TAKE_FOCUS and
//                             input hint True, as a toolkit sets them); answers its id
//   unmapped WIDTH HEIGHT TITLE  the same, left unmapped
//   own TITLE                 the ids that top_level_windows lists for this
//                             process with exactly this title
//   stacking                  this process's windows as top_level_windows lists
//                             them, topmost first
// A title is the rest of the line after one blank.
//   topmost ID 0|1, noactivate ID 0|1, show ID, hide ID, raise ID,
//   owner ID OWNER, place ID X Y W H
//                             the native.hpp operations; answer null or a bool
//   state ID                  {visible, noactivate, rect}
//   input_shape ID            the rectangles of the window's input shape
//   dpi                       Xft.dpi as the server holds it now
// The windows live until standard input ends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/native.hpp"
#include "platform/x11/screen.hpp"

using nlohmann::json;
namespace native = vdr::native;

namespace {

Display* g_display = nullptr;

Window make_window(const std::string& title, int width, int height, bool mapped) {
    Display* d = g_display;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0x202020);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    const long pid = getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom protocols[] = {XInternAtom(d, "WM_DELETE_WINDOW", False), XInternAtom(d, "WM_TAKE_FOCUS", False)};
    XSetWMProtocols(d, w, protocols, 2);
    // _MOTIF_WM_HINTS: flags MWM_HINTS_DECORATIONS, no decorations.
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motif_atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, w, motif_atom, motif_atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                    5);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    if (mapped) XMapWindow(d, w);
    XSync(d, False);
    return w;
}

json rect_json(const std::optional<native::Rect>& r) {
    if (!r) return nullptr;
    return {{"x", r->x}, {"y", r->y}, {"width", r->width}, {"height", r->height}};
}

json input_shape(Window w) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(g_display, w, ShapeInput, &count, &ordering);
    json out = json::array();
    for (int i = 0; i < count; ++i) out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    if (rects) XFree(rects);
    return out;
}

json run(std::istringstream& in, const std::string& command) {
    std::string title;
    unsigned long id = 0;
    int a = 0, b = 0, c = 0, e = 0;
    auto rest_of_line = [&in] {
        std::string rest;
        in.get();
        std::getline(in, rest);
        return rest;
    };
    if (command == "map" || command == "unmapped") {
        in >> a >> b;
        return make_window(rest_of_line(), a, b, command == "map");
    }
    if (command == "own") {
        title = rest_of_line();
        json out = json::array();
        for (auto w : native::top_level_windows())
            if (native::window_process_id(w) == native::current_process_id() && native::window_text(w) == title)
                out.push_back(w);
        return out;
    }
    if (command == "stacking") {
        json out = json::array();
        for (auto w : native::top_level_windows())
            if (native::window_process_id(w) == native::current_process_id()) out.push_back(w);
        return out;
    }
    if (command == "dpi") return native::read_xft_dpi();
    in >> id;
    if (command == "topmost") { in >> a; native::window_set_topmost(id, a != 0); return nullptr; }
    if (command == "noactivate") { in >> a; native::window_set_noactivate(id, a != 0); return nullptr; }
    if (command == "show") { native::window_show(id); return nullptr; }
    if (command == "hide") { native::window_hide(id); return nullptr; }
    if (command == "raise") { native::window_raise(id); return nullptr; }
    if (command == "owner") {
        unsigned long owner = 0;
        in >> owner;
        return native::window_set_owner(id, owner);
    }
    if (command == "place") {
        in >> a >> b >> c >> e;
        return native::window_place(id, native::Rect{a, b, c, e});
    }
    if (command == "state")
        return {{"visible", native::window_is_visible(id)}, {"noactivate", native::window_has_noactivate(id)},
                {"rect", rect_json(native::window_rect(id))}};
    if (command == "input_shape") return input_shape(id);
    return {{"error", "unknown command " + command}};
}

}  // namespace

int main() {
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        std::cerr << "no display\n";
        return 2;
    }
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::cout << run(in, command).dump() << std::endl;
    }
    XCloseDisplay(g_display);
    return 0;
}
