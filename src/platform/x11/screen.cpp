// The system DPI as the X server holds it: the Xft.dpi resource that desktops set
// for scaled displays.
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/x11/display.hpp"
#include "platform/x11/screen.hpp"

namespace vdr::native {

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

}  // namespace vdr::native
