#pragma once
// One overlay window as the core sees it, and the steps every overlay shares.
//
// A window's description is written once, in its own folder (hud/window.hpp,
// minimap/window.hpp, ...), and listed in overlay_windows.cpp; everything that
// needs a window's label, title, page or page globals takes it from there. A
// window's own code then supplies only what differs: its status fields, its
// builder options beyond the shared ones, its placement rule and its steps.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "lib/overlay/request_generation.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

using namespace std::chrono_literals;

// Written with designated initialisers, a comment per field.
struct OverlayWindow {
    std::string_view label;  // the layer's window label, also the grant's
    std::string_view title;  // the native title the window helpers find it by
    std::string_view page;   // of the embedded files
    std::string_view event;  // the event its status travels by
    std::string_view last;   // the page global that holds the last status
    std::string_view apply;  // the page's apply function
    RequestGeneration* generation = nullptr;  // its hides and teardowns
    void (*reset)() = [] {};                  // its flags and records back to their start values
    // Its kind of the layout editor's slots ("hud", "crafting", ...); empty for a
    // window that has none.
    std::string_view layout_kind = {};
    // Moves it to its slot at once when it is on screen; none without a slot.
    void (*place_again)(platform::App&) = nullptr;
};

// Every overlay window, in one list.
std::span<const OverlayWindow* const> overlay_windows();
// Every overlay flag and record back at its start value, through the windows'
// own resets and the core's; for a fresh start of the overlay side.
void reset_overlay_state();

// The builder options every overlay shares: its label, page and title; hidden,
// unfocused, without decorations or shadow, always on top, outside the taskbar,
// with the control panel's https setting. A window changes what differs.
platform::WindowOptions overlay_builder_options(platform::App& app, const OverlayWindow& window);

// The window's build on first use, from the options `options` gives: nothing when
// it exists already. Logs "<what>: window built ok" or "<what>: FAILED", and sets
// whether the new window lets the pointer through.
void build_overlay_once(platform::App& app, const OverlayWindow& window,
                        const std::function<platform::WindowOptions(platform::App&)>& options,
                        std::string_view what, bool click_through);

// The deferred show: `task` runs on the main thread 40 ms from now unless the
// window is hidden or torn down meanwhile; a later show keeps it.
void show_deferred(platform::App& app, const OverlayWindow& window, std::function<void(platform::App&)> task);

// Later steps of a show (re-placements, page re-checks): `step` at each delay,
// while no hide came and `wanted` holds when it is due.
void after_show_at(platform::App& app, const OverlayWindow& window,
                   std::initializer_list<std::chrono::milliseconds> delays, std::function<bool()> wanted,
                   const std::function<void(platform::App&)>& step);

// Once the window exists (looked up now, then every 100 ms, at most 100 times):
// `found` with it, or `missing` one pause after the last miss.
void when_window_exists(platform::App& app, const OverlayWindow& window,
                        std::function<void(platform::App&, const platform::Window&)> found,
                        std::function<void(platform::App&)> missing);

// The hide: voids the pending steps of earlier shows, then hides the window
// natively and in the layer when it exists. Returns it for the window's own
// further steps.
std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window);
// The same hide for a window whose page hears of it first: `status` reaches the
// page (event, then publish script) before the window is hidden.
std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window,
                                             const platform::Json& status);

}  // namespace vdr::overlay
