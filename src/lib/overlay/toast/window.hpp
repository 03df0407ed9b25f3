#pragma once
// The trading-service toast window: a small click-through alert at the top
// right of the primary screen. The native side keeps no status of it; the page
// global holds the last one.
#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/screen_model.hpp"

namespace vdr::overlay {

inline RequestGeneration MOX_TOAST_GENERATION;

inline constexpr OverlayWindow kMoxToastWindow{
    "vdr-mox-toast", "MOX", "mox-toast.html", "vdr-mox-toast", "__vdrMoxToastLast", "__vdrApplyMoxToast",
    &MOX_TOAST_GENERATION, [] {}};

// The toast on this screen: 420 x 120 logical pixels and a 16-pixel margin, scaled
// by the floored factor, at the top right corner; the left edge never passes the
// margin. Its logical size is the one that gives the layer that physical size.
OverlayRect mox_toast_rect(const ScreenModel& screen);

}  // namespace vdr::overlay
