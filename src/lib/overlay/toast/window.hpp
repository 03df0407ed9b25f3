#pragma once
// The trading-service toast window (not built yet).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration MOX_TOAST_GENERATION;

inline constexpr OverlayWindow kMoxToastWindow{
    "vdr-mox-toast", "MOX", "mox-toast.html", "vdr-mox-toast", "__vdrMoxToastLast", "__vdrApplyMoxToast",
    &MOX_TOAST_GENERATION, [] {}};

}  // namespace vdr::overlay
