#pragma once
// The tracker overlay: the check-off list of the tracked recipes over the game
// (its steps in tracker.hpp; the tracked cards themselves in tracked_cards.hpp).
#include "lib/overlay/window_descriptor.hpp"
#include "lib/overlay/tracker/state.hpp"

namespace vdr::overlay {

inline RequestGeneration CRAFTING_TRACKED_GENERATION;

// Places the tracker at its slot while CRAFTING_TRACKED_VISIBLE.
void place_tracker_again(platform::App& app);

inline constexpr OverlayWindow kTrackerWindow{
    .label = "vdr-ops-crafting-tracked",          // the grant's label
    .title = "Crafting Tracked",                  // for the native placement
    .page = "crafting-tracked.html",              // the check-off list
    .event = "vdr-crafting-tracked",              // its status, with the cards
    .last = "__vdrCraftingTrackedLast",           // replayed on every finished load
    .apply = "__vdrApplyCraftingTracked",         // called by the publish and replay scripts
    .generation = &CRAFTING_TRACKED_GENERATION,   // bumped by every hide
    .reset = [] {                                 // CRAFTING_TRACKED_VISIBLE and TrackedCardsJson
        CRAFTING_TRACKED_VISIBLE.store(false);
        TrackedCardsJson.write([](std::string& v) { v.clear(); });
    },
    .layout_kind = "tracker",                     // its slot replaces the anchor
    .place_again = place_tracker_again,           // only while CRAFTING_TRACKED_VISIBLE
};

}  // namespace vdr::overlay
