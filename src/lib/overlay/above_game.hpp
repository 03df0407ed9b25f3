#pragma once
// Overlays in sight over the game, also over a focused fullscreen game, which
// some window managers stack above every keep-above window: while the game has
// a window, each overlay window is owned by it (native::window_set_owner). The
// game's window comes and goes on its own time: it usually appears after our
// start, a restarted game has a new one (or one with the same id), a game may
// unmap and map its window again, and a game that quits leaves none. Only the
// game's own program owns the overlays: an owner takes them along when it is
// minimised or moved to another desktop, which a window that merely names the
// game (a browser on its wiki) must never do.
#include "platform/app.hpp"

namespace vdr::overlay {

// Starts following the client windows the first time it is called, and gives
// each change of the game's window to every overlay window that exists.
void watch_game_window(platform::App& app);
// The window owned by the game's window that the overlays are owned by now, or
// by none.
void own_by_game(const platform::Window& w);
// No game window known and nothing followed, for a fresh start of the overlay
// side.
void reset_game_watch();

}  // namespace vdr::overlay
