#pragma once
// The recipe window: the opaque, resizable recipe search, placed by a stored
// position (its layout slot, the custom position, else centred).
#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

inline RequestGeneration CRAFTING_GENERATION;

// Places the window at its slot when it is on screen.
void place_crafting_window_again(platform::App& app);

inline constexpr OverlayWindow kCraftingWindow{
    .label = "vdr-ops-crafting",             // the grant's label
    .title = "Crafting Recipes",             // for the native placement and the nudge
    .page = "crafting.html",                 // the recipe search
    .event = "vdr-crafting",                 // its status
    .last = "__vdrCraftingLast",             // replayed on every finished load
    .apply = "__vdrApplyCrafting",           // called by the publish and replay scripts
    .generation = &CRAFTING_GENERATION,      // bumped by every close
    .reset = [] {                            // CraftingPosition
        CraftingPosition.write([](CraftingPositionValue& v) { v = CraftingPositionValue{}; });
    },
    .layout_kind = "crafting",               // its slot becomes the custom position
    .place_again = place_crafting_window_again,  // only while it is visible: it has no wanted flag
};

}  // namespace vdr::overlay
