#pragma once
// The Ops HUD's steps that its command bodies, tasks and page-load handler share,
// grouped by the file that holds them.
#include <string>
#include <string_view>

#include "lib/overlay/hud/window.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// --- lifecycle.cpp ---

// Stores the placement, reuses or builds the window, hands it the status and
// shows and places it. Main thread only.
void open_or_update_ops_hud(platform::App& app, const platform::Json& status);
// Hides and closes the HUD's window, voiding every step its shows still have
// pending.
void teardown_ops_hud(platform::App& app);

// --- show.cpp ---

// The one step that puts the HUD on screen: size, raise, show, frame on, and the
// native placement when the rectangle changed while the HUD is wanted.
void show_hud_shell_and_place(const platform::Window& hud, std::string_view anchor, bool compact, double scale);
// The script that switches the HUD page's frame (its element "shell") on.
const std::string& hud_frame_on_script();

// --- page.cpp ---

// The HUD window's page-load handler and the same page check without placement.
void on_hud_page_load(platform::App& app, const platform::Window& hud, platform::PageLoadPhase phase,
                      const std::string& url);
void force_hud_content(const platform::Window& hud);
// Re-checks a new HUD's page 0.5, 1.5 and 3 s from now while it is wanted.
void start_hud_refresh_threads(platform::App& app, const platform::Window& hud);
// The page check's last step (frame on, the stored status applied, a ready
// report), which with `frame_required` leaves a page without the frame alone.
std::string hud_ready_script(bool frame_required);
// Whether the address is our own "ops-hud.html" (a query or fragment allowed).
bool is_our_hud_page(std::string_view url);

// --- native.cpp ---

// Stores the flag first, then lets the "Ops HUD" windows take the keyboard and
// brings them forward, or makes them non-activating again.
void native_set_hud_text_input(bool on);
// The native hide of every window titled as the HUD, ours or left from an
// earlier run.
void native_hide_hud_windows();
// Hides every "Ops HUD" window, then closes those of the windowing layer through
// it: toolkit windows are never destroyed behind the toolkit's back.
void native_destroy_hud_windows(platform::App& app);

}  // namespace vdr::overlay
