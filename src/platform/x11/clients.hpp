#pragma once
// Which windows are the desktop's top-level client windows: the ones a window
// manager manages, or, without one, what stands in for them.
#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "platform/x11/display.hpp"

namespace vdr::x11 {

// ICCCM WM_STATE values.
inline constexpr long kWithdrawnState = 0;
inline constexpr long kNormalState = 1;
inline constexpr long kIconicState = 3;

// True when an EWMH window manager runs: _NET_SUPPORTING_WM_CHECK names a live
// window that names itself. Properties left behind by a window manager that has
// gone fail this test.
bool ewmh_wm_present(Connection& c);

// The client windows, topmost first.
std::vector<Window> client_windows(Connection& c);

// The client window that holds w (w itself, the client inside w's frame, or the
// root's child above w when no window carries WM_STATE); None for the root,
// PointerRoot or None.
Window client_of(Connection& c, Window w);

// The window's WM_STATE state, when a window manager has set one.
std::optional<long> wm_state(Connection& c, Window w);

}  // namespace vdr::x11
