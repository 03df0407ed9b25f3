// Runs the visor-wipe command once on the current display and prints one JSON
// line: {"answer": null or the failure text, "ms": how long it took,
// "startServerMs": the X server's time just before the call (key events carry
// the same clock), "ownKeys": key events that reached this process's own window}.
// --own-window TITLE first maps a focused window of this process with that title,
// as the control panel would be.

// Before Xlib, whose Status macro would rename the result type.
#include "lib/keys/wipe_visor.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

struct OwnWindow {
    Display* d = nullptr;
    Window w = 0;
};

OwnWindow map_own_window(const std::string& title) {
    OwnWindow own;
    own.d = XOpenDisplay(nullptr);
    if (own.d == nullptr) return own;
    Display* d = own.d;
    own.w = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 10, 320, 200, 0, 0, 0xFFFFFF);
    XChangeProperty(d, own.w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    const long pid = getpid();
    XChangeProperty(d, own.w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(d, own.w, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    XMapWindow(d, own.w);
    for (bool focused = false; !focused;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) XSetInputFocus(d, own.w, RevertToParent, CurrentTime);
        focused = e.type == FocusIn;
    }
    return own;
}

int own_key_events(const OwnWindow& own) {
    if (own.d == nullptr) return 0;
    // Let keys in flight arrive before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XSync(own.d, False);
    int keys = 0;
    while (XPending(own.d) > 0) {
        XEvent e;
        XNextEvent(own.d, &e);
        keys += e.type == KeyPress || e.type == KeyRelease;
    }
    return keys;
}

// The server's clock, read from the time stamp of a property change on an
// unmapped window of ours.
unsigned long server_time_ms() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return 0;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    const Atom stamp = XInternAtom(d, "VDR_TEST_TIME_STAMP", False);
    XChangeProperty(d, w, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    do {
        XNextEvent(d, &e);
    } while (e.type != PropertyNotify);
    const unsigned long t = e.xproperty.time;
    XCloseDisplay(d);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    OwnWindow own;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--own-window") && i + 1 < argc) own = map_own_window(argv[++i]);
    }
    const unsigned long start_server_ms = server_time_ms();
    const auto start = std::chrono::steady_clock::now();
    const auto status = vdr::keys::vdr_send_wipe_visor();
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    nlohmann::json out = {
        {"answer", status.ok() ? nlohmann::json(nullptr) : nlohmann::json(status.error())},
        {"ms", ms},
        {"startServerMs", start_server_ms},
        {"ownKeys", own_key_events(own)},
    };
    std::printf("%s\n", out.dump().c_str());
    return 0;
}
