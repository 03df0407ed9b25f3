#pragma once
// The recipe window: the opaque, resizable recipe search, placed by a stored
// position (its layout slot, the custom position, else centred).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration CRAFTING_GENERATION;

inline constexpr OverlayWindow kRecipeWindow{
    "vdr-ops-crafting", "Crafting Recipes", "crafting.html", "vdr-crafting", "__vdrCraftingLast",
    "__vdrApplyCrafting", &CRAFTING_GENERATION,
    [] { CraftingPosition.write([](CraftingPositionValue& v) { v = CraftingPositionValue{}; }); }};

}  // namespace vdr::overlay
