#pragma once
// The recipe window (its commands are not built yet).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration CRAFTING_GENERATION;

inline constexpr OverlayWindow kRecipeWindow{
    "vdr-ops-crafting", "Crafting Recipes", "crafting.html", "vdr-crafting", "__vdrCraftingLast",
    "__vdrApplyCrafting", &CRAFTING_GENERATION,
    [] { CraftingPosition.write([](CraftingPositionValue& v) { v = CraftingPositionValue{}; }); }};

}  // namespace vdr::overlay
