#pragma once
// The trading-service toast window: a small click-through alert at the top
// right of the primary screen. The native side keeps no status of it; the page
// global holds the last one.
#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

inline RequestGeneration MOX_TOAST_GENERATION;

inline constexpr OverlayWindow kMoxToastWindow{
    .label = "vdr-mox-toast",            // the grant's label
    .title = "MOX",                      // for the native placement
    .page = "mox-toast.html",            // the alert
    .event = "vdr-mox-toast",            // its status
    .last = "__vdrMoxToastLast",         // replayed on every finished load
    .apply = "__vdrApplyMoxToast",       // called by the publish and replay scripts
    .generation = &MOX_TOAST_GENERATION, // bumped by every hidden status
    // no flags or records of its own, and no layout slot
};

// The toast on this screen: 420 x 120 logical pixels and a 16-pixel margin, scaled
// by the floored factor, at the top right corner; the left edge never passes the
// margin. Its logical size is the one that gives the layer that physical size.
OverlayRect mox_toast_rect(const ScreenModel& screen);

}  // namespace vdr::overlay
