#pragma once
// The game's window among the desktop's top-level windows.
#include "platform/native.hpp"

namespace vdr::keys {

// A window's game score: 0 unless it is visible, has no owner and belongs to
// another process than this one (this program's own control panel is titled
// after the game and must never be taken for it).
int game_window_score(native::WindowId w);

// The best-scoring window, the topmost among equals; 0 when none scores.
native::WindowId find_game_window();

}  // namespace vdr::keys
