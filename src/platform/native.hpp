#pragma once
// The operating system's window, screen and input functions that the overlay
// placement and the game-window search need, over native window ids (X11
// windows on the desktop backend, fake windows in the simulation).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vdr::native {

using WindowId = std::uint64_t;  // 0 is no window

// While a Session lives, the functions below called on its thread share one
// connection to the window system instead of opening one each; sessions nest.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// ---- process ----
std::uint32_t current_process_id();
// The executable that the window-search rules judge: the process image path, or
// under Wine/Proton the Windows path of the program the loader runs.
std::optional<std::string> process_image_path(std::uint32_t pid);

// ---- top-level windows ----
// Every top-level client window, topmost first.
std::vector<WindowId> top_level_windows();
std::optional<std::uint32_t> window_process_id(WindowId w);
std::optional<std::string> window_text(WindowId w);
std::optional<Rect> window_rect(WindowId w);
bool window_is_visible(WindowId w);
WindowId window_owner(WindowId w);  // 0 when it has none

// ---- the client windows, followed ----
// One window of the window manager's client list, with what tells a program's
// own window from one that merely names it.
struct ClientWindow {
    WindowId id = 0;
    // A new number each time the window manager takes the window on anew: after
    // the window was withdrawn (unmapped) and mapped again, put in a new frame,
    // or when the id names a new window. What the manager knew of the window
    // before (the windows it keeps above it) is then forgotten.
    std::uint64_t managed_round = 0;
    std::optional<std::uint32_t> pid;
    // process_image_path of its process, read when the window was listed.
    std::optional<std::string> program;
    WindowId owner = 0;
};

// Follows the client list and its windows by the window system's change
// notices, on one connection, without polling: `changed` is called on the main
// thread after each change of the list or of a listed window's process, owner
// or managed round. A later call replaces the callback; an empty one stops
// following. Called on the main thread.
void follow_client_windows(std::function<void()> changed);
// The followed client windows, in the manager's stacking order (topmost first)
// as it was when the list last changed; empty while nothing is followed.
std::vector<ClientWindow> followed_client_windows();

// ---- styles, stacking, showing ----
bool window_has_noactivate(WindowId w);
// A no-activate window never takes the input focus when it maps or is clicked.
void window_set_noactivate(WindowId w, bool on);
void window_set_topmost(WindowId w, bool on);
// Owned by `owner` (a window of any process; 0 for none): the window manager
// keeps it above its owner, also above an owner in a layer over keep-above
// windows (a focused fullscreen one), and treats it as part of it (its
// desktop, its minimising). False, changing nothing, when either window is
// gone or the owner is the window itself. A window that leaves an owner is
// back where the user is: on the current desktop, and no longer minimised when
// its owner had taken it along; a hidden window stays hidden.
bool window_set_owner(WindowId w, WindowId owner);
void window_show(WindowId w);
void window_hide(WindowId w);
// Moves and sizes in physical pixels and shows, without activating.
bool window_place(WindowId w, const Rect& r);
void window_raise(WindowId w);

// ---- foreground and keys ----
WindowId foreground_window();
bool set_foreground_window(WindowId w);
enum class Key { LeftAlt, X };
bool keys_available();
bool send_key(Key key, bool press);

// ---- screen ----
// Both as the web-view layer sees the screen, so that a window it sizes and
// places lies where the placement computed, on one real monitor. Called on the
// main thread.
// The primary monitor in physical pixels: the one the layer calls primary, the
// first monitor when the display names none.
Rect primary_screen();
// The system DPI: 96 x the layer's physical pixels per logical pixel on that
// monitor (Xft.dpi as the run started with it; where the system sets none, the
// toolkit's own scale, as GDK_SCALE sets it).
std::uint32_t system_dpi();

}  // namespace vdr::native
