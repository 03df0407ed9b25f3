#pragma once
// The tracker overlay of the tracked recipes (its window is not built yet; the
// tracked cards themselves are, in tracked_cards.hpp).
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
