#pragma once
// Overlays in sight over the game, also over a focused fullscreen game, which
// some window managers stack above every keep-above window: while the game has
// a window, each overlay window is owned by it (native::window_set_owner). The
// game's window comes and goes on its own time: it usually appears after our
// start, a restarted game has a new one, and a game that quits leaves none.
#include "platform/app.hpp"

namespace vdr::overlay {

// Starts looking for the game's window, now and then once a second, the first
// time it is called; each change is given to every overlay window that exists.
void watch_game_window(platform::App& app);
// The window owned by the game's window found last, or by none.
void own_by_game(const platform::Window& w);
// No game window known and no look-out running, for a fresh start of the
// overlay side.
void reset_game_watch();

}  // namespace vdr::overlay
