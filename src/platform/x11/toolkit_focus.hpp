// The toolkit of our own windows keeps its own view of whether a window takes the
// focus, and acts on it over its own connection: GDK answers a window manager's
// WM_TAKE_FOCUS by focusing the window whenever it holds that the window accepts
// the focus, whatever WM_HINTS say now. xfwm4 sends that message on a click to a
// window that listed the protocol when it was first mapped, so the no-activate
// rule has to reach the toolkit too, or a click on an overlay takes the keyboard.
#pragma once

namespace vdr::x11 {

// Told each change of the rule, with the window and whether it may take the focus;
// called on the thread that runs the native helpers, the main thread.
using AcceptFocusFollower = void (*)(unsigned long window, bool accepts);

void follow_accept_focus_with(AcceptFocusFollower follower);

}  // namespace vdr::x11
