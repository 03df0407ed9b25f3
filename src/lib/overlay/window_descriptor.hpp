#pragma once
// One overlay window as the core sees it: its description, and the list of all.
//
// A window's description is written once, in its own folder (hud/window.hpp,
// minimap/window.hpp, ...), and listed in overlay_windows.cpp; everything that
// needs a window's label, title, page or page globals takes it from there.
#include <span>
#include <string_view>

#include "lib/overlay/request_generation.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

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
    // While this holds no overlay is made non-activating, so that this one keeps
    // the keyboard it was given; none for a window that never takes it.
    bool (*holds_keyboard)() = nullptr;
    // The native sweeps look a window whose title is blank or unreadable up by
    // this one's title; true for one window at most.
    bool stands_for_untitled = false;
};

// Every overlay window, in one list.
std::span<const OverlayWindow* const> overlay_windows();
// Every overlay flag and record back at its start value, through the windows'
// own resets and the core's; for a fresh start of the overlay side.
void reset_overlay_state();

}  // namespace vdr::overlay
