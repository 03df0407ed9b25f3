#pragma once
// The tracker overlay: the check-off list of the tracked recipes over the game
// (its steps in tracker.hpp; the tracked cards themselves in tracked_cards.hpp).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration CRAFTING_TRACKED_GENERATION;

inline constexpr OverlayWindow kTrackerWindow{
    "vdr-ops-crafting-tracked", "Crafting Tracked", "crafting-tracked.html", "vdr-crafting-tracked",
    "__vdrCraftingTrackedLast", "__vdrApplyCraftingTracked", &CRAFTING_TRACKED_GENERATION,
    [] {
        CRAFTING_TRACKED_VISIBLE.store(false);
        TrackedCardsJson.write([](std::string& v) { v.clear(); });
    }};

}  // namespace vdr::overlay
