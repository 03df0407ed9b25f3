#pragma once
// The visor-wipe keystroke: the game's window to the foreground, then Left-Alt+X.
#include "platform/result.hpp"

namespace vdr::keys {

// Blocks the calling thread for the keystroke's pauses (about 330 ms). Fails with
// "voidreach_not_found", "keystrokes_unavailable" or "voidreach_not_focused", in
// which case no key was typed.
Status vdr_send_wipe_visor();

}  // namespace vdr::keys
