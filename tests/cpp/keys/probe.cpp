// A stand-in for the game on a test display: maps one top-level window and
// writes what it receives, one line each, to a log:
//   ready <window id>
//   key <down|up> <keysym> <server time in ms>
//   focus <in|out>  (the keyboard focus coming or going, grabs and the pointer's
//                    own focus aside)
//   button <x> <y>  (a mouse button pressed in the window, at this screen point)
// Options: --title T (the window's title), --log FILE, --refuse-focus (its hints
// refuse the input focus and it does not take focus on request), --latin1-title
// (the title only in the legacy WM_NAME, encoded as ISO 8859-1, as older clients
// do), --fullscreen (asks to be mapped fullscreen, as Wine asks for a borderless
// game that covers the screen). Any other argument is ignored, so the probe can stand behind a made-up
// command line. On SIGUSR1 it withdraws its window and maps it again, as a game
// switching its display mode may (a new "ready" line follows).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The code points up to U+00FF of a UTF-8 text, one byte each.
std::string to_latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto ch = static_cast<unsigned char>(utf8[i]);
        if ((ch == 0xC2 || ch == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((ch & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

volatile std::sig_atomic_t g_remap = 0;

void ask_remap(int) { g_remap = 1; }

void map_window(Display* d, Window w, bool fullscreen) {
    if (fullscreen) {
        // EWMH: a client sets its first states in the property before it maps.
        const Atom state = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
    }
    XMapWindow(d, w);
}

}  // namespace

int main(int argc, char** argv) {
    std::string title = "Voidreach";
    const char* log_path = nullptr;
    bool refuse_focus = false;
    bool latin1_title = false;
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
            title = argv[++i];
        } else if (!std::strcmp(argv[i], "--log") && i + 1 < argc) {
            log_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--refuse-focus")) {
            refuse_focus = true;
        } else if (!std::strcmp(argv[i], "--latin1-title")) {
            latin1_title = true;
        } else if (!std::strcmp(argv[i], "--fullscreen")) {
            fullscreen = true;
        }
    }
    if (log_path == nullptr) {
        std::fprintf(stderr, "usage: %s --log FILE [--title T] [--refuse-focus]\n", argv[0]);
        return 2;
    }
    FILE* log = std::fopen(log_path, "w");
    Display* d = XOpenDisplay(nullptr);
    if (log == nullptr || d == nullptr) {
        std::fprintf(stderr, "probe: cannot open the log or the display\n");
        return 1;
    }
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 320, 200, 0, 0, 0xFFFFFF);
    if (latin1_title) {
        XStoreName(d, w, to_latin1(title).c_str());
    } else {
        XStoreName(d, w, title.c_str());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
    }
    const long pid = getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = refuse_focus ? False : True;
    XSetWMHints(d, w, &hints);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &delete_window, 1);
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask | ButtonPressMask);
    std::signal(SIGUSR1, ask_remap);
    map_window(d, w, fullscreen);

    for (;;) {
        if (g_remap) {
            g_remap = 0;
            XWithdrawWindow(d, w, DefaultScreen(d));
            XSync(d, False);
            // The manager lets go of the window (and of its states) before it
            // is mapped again.
            usleep(300 * 1000);
            map_window(d, w, fullscreen);
        }
        if (XPending(d) == 0) {
            XFlush(d);
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            (void)poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapNotify:
            std::fprintf(log, "ready 0x%lx\n", w);
            break;
        case KeyPress:
        case KeyRelease: {
            const char* name = XKeysymToString(XLookupKeysym(&e.xkey, 0));
            std::fprintf(log, "key %s %s %lu\n", e.type == KeyPress ? "down" : "up", name ? name : "?", e.xkey.time);
            break;
        }
        case ButtonPress:
            std::fprintf(log, "button %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
            break;
        case FocusIn:
        case FocusOut:
            if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyPointer)
                std::fprintf(log, "focus %s\n", e.type == FocusIn ? "in" : "out");
            break;
        default:
            break;
        }
        std::fflush(log);
    }
}
