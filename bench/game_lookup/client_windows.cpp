// A desktop's many other programs, for the game look-up measure: maps N small
// top-level windows of its own on the display, each with a title and a process
// id as real clients give them, prints "ready" once the window manager has
// listed them all, and waits until it is ended.
//
// usage: vdr_bench_client_windows N
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::size_t listed(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 1 << 16, False,
                       XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 0;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr || n < 0) {
        std::fprintf(stderr, "usage: %s N (on a display)\n", argv[0]);
        return 2;
    }
    const std::size_t before = listed(d);
    const long pid = getpid();
    for (int i = 0; i < n; ++i) {
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20 + i % 40 * 10, 20 + i % 30 * 10, 120, 80,
                                             0, 0, 0x808080);
        const std::string title = "Notes " + std::to_string(i + 1);
        XStoreName(d, w, title.c_str());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(d, w);
    }
    XSync(d, False);
    while (listed(d) < before + static_cast<std::size_t>(n)) usleep(50 * 1000);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
}
