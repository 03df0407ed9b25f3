// The primary monitor (RandR's primary output, else the whole screen) and the
// system DPI (the Xft.dpi resource that desktops set for scaled displays).
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/native.hpp"
#include "platform/x11/display.hpp"
#include "platform/x11/screen.hpp"

namespace vdr::native {
namespace {

std::optional<Rect> primary_output(x11::Connection& c) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(c.display, &event_base, &error_base)) return std::nullopt;
    const RROutput primary = XRRGetOutputPrimary(c.display, c.root);
    if (primary == None) return std::nullopt;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(c.display, c.root);
    if (!res) return std::nullopt;
    std::optional<Rect> out;
    if (XRROutputInfo* info = XRRGetOutputInfo(c.display, res, primary)) {
        if (info->crtc != None) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.display, res, info->crtc)) {
                if (crtc->width > 0 && crtc->height > 0)
                    out = Rect{crtc->x, crtc->y, static_cast<std::int32_t>(crtc->width),
                               static_cast<std::int32_t>(crtc->height)};
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(res);
    return out;
}

}  // namespace

Rect primary_screen() {
    x11::DisplayUse c;
    if (!c) return Rect{0, 0, 0, 0};
    if (auto output = primary_output(*c)) return *output;
    const int screen = DefaultScreen(c->display);
    return Rect{0, 0, DisplayWidth(c->display, screen), DisplayHeight(c->display, screen)};
}

std::uint32_t read_xft_dpi() {
    x11::DisplayUse c;
    if (!c) return 0;
    // The resources as the server held them when this connection was opened.
    const char* resources = XResourceManagerString(c->display);
    if (!resources) return 0;
    static std::once_flag init;
    std::call_once(init, [] { XrmInitialize(); });
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return 0;
    std::uint32_t dpi = 0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        const double parsed = std::strtod(value.addr, &end);
        if (end != value.addr && std::isfinite(parsed) && parsed > 0 && parsed < 1e6)
            dpi = static_cast<std::uint32_t>(std::lround(parsed));
    }
    XrmDestroyDatabase(db);
    return dpi;
}

std::uint32_t system_dpi() {
    // Read once for the whole run: the layer's window scale and the overlay
    // placement must agree, and a window built at one scale keeps it.
    static const std::uint32_t dpi = read_xft_dpi();
    return dpi;
}

}  // namespace vdr::native
