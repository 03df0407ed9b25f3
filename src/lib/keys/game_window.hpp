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

// The game's own window among the client windows, found by its program alone:
// a window that only names the game in its title (a browser on its wiki, this
// program's control panel) is never it. The window known before is kept while
// it still passes; else the topmost that passes; none when none does.
std::optional<native::ClientWindow> find_game_program_window(const std::vector<native::ClientWindow>& clients,
                                                            native::WindowId known);

}  // namespace vdr::keys
