// The overlay windows' descriptions against the places that must agree with
// them, and the reset that every test's fresh start relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <config_documents.hpp>

#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "platform/app.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;

// The grant names each window with the page it shows, from which its commands
// are taken (the front end's tests check the commands against that page).
TEST(OverlayWindows, TheGrantListsExactlyTheControlPanelAndEveryOverlayWithItsPage) {
    // The lookups with at() throw on a missing key, so a renamed key in either document fails the
    // test instead of quietly comparing less.
    const Json capability = Json::parse(vdr::config::kCapabilityJson);
    // The grants are collected in a vector because a set would hide a window granted twice. The
    // comparison of sizes at the end catches that: with seven overlays and the control panel, one
    // repeated grant gives 9 entries against 8.
    std::vector<std::pair<std::string, std::string>> granted;
    for (const Json& w : capability.at("windows")) granted.emplace_back(w.at("label"), w.at("page"));
    const Json app = Json::parse(vdr::config::kAppJson);
    // The control panel is not among overlay_windows(), so its pair is added by hand, with the
    // page taken from the first window of the application's configuration.
    std::set<std::pair<std::string, std::string>> want = {{"main", app.at("windows").at(0).at("url")}};
    for (const OverlayWindow* w : overlay_windows()) want.emplace(w->label, w->page);
    EXPECT_EQ(std::set(granted.begin(), granted.end()), want);
    EXPECT_EQ(granted.size(), want.size());
}

// insert() returns false in its second part when the value is already in the set, so a clash is
// reported with the label of the later window.
TEST(OverlayWindows, LabelsTitlesPagesAndGlobalsAreEachOne) {
    std::set<std::string_view> labels, titles, pages, events, lasts, applies;
    // Generation counters are compared by address. Two separate counters may well hold the same
    // number, but two windows must not share one object.
    std::set<const RequestGeneration*> generations;
    for (const OverlayWindow* w : overlay_windows()) {
        EXPECT_TRUE(labels.insert(w->label).second) << w->label;
        EXPECT_TRUE(titles.insert(w->title).second) << w->label;
        EXPECT_TRUE(pages.insert(w->page).second) << w->label;
        EXPECT_TRUE(events.insert(w->event).second) << w->label;
        EXPECT_TRUE(lasts.insert(w->last).second) << w->label;
        EXPECT_TRUE(applies.insert(w->apply).second) << w->label;
        EXPECT_TRUE(generations.insert(w->generation).second) << w->label;
        // A window without a reset function would carry its state from one test into the next.
        EXPECT_TRUE(w->reset) << w->label;
    }
    // The fixed number keeps the loop above from passing on an empty or shortened list. It has to
    // be changed along with the list of overlays.
    EXPECT_EQ(labels.size(), 7u);
}

TEST(OverlayWindows, TheResetBringsEveryFlagAndRecordBack) {
    // Each value is first moved away from its start value, so a reset that skipped it would show
    // below. A flag added here belongs in the second list too.
    for (auto* flag : {&HUD_VISIBLE, &HUD_FORCE_LATCH, &HUD_INTERACTIVE, &HUD_TEXT_INPUT, &HUD_CREATE_IN_FLIGHT,
                       &MAP_VISIBLE, &CRAFTING_TRACKED_VISIBLE, &LAYOUT_ACTIVE})
        flag->store(true);
    HudPlacement.write([](HudPlacementValue& v) { v = {"top-left", true, 1.5}; });
    LastHudRect.write([](std::optional<vdr::native::Rect>& v) { v = vdr::native::Rect{1, 2, 3, 4}; });
    LayoutRecord.write([](LayoutSlots& v) { v["hud"] = LayoutSlot{1, 2}; });
    MapScale.write([](double& v) { v = 1.5; });
    // The field custom stands between x and y in this record, so this sets x to 5 and y to 6.
    CraftingPosition.write([](CraftingPositionValue& v) { v = {5, true, 6}; });
    TrackedCardsJson.write([](std::string& v) { v = "[1]"; });

    reset_overlay_state();

    for (auto* flag : {&HUD_VISIBLE, &HUD_FORCE_LATCH, &HUD_INTERACTIVE, &HUD_TEXT_INPUT, &HUD_CREATE_IN_FLIGHT,
                       &MAP_VISIBLE, &CRAFTING_TRACKED_VISIBLE, &LAYOUT_ACTIVE})
        EXPECT_FALSE(flag->load());
    const auto p = HudPlacement.read({});
    EXPECT_EQ(p.anchor, "right-middle");
    EXPECT_FALSE(p.compact);
    EXPECT_EQ(p.scale, 1.0);
    EXPECT_FALSE(LastHudRect.read(std::nullopt));
    EXPECT_FALSE(LayoutRecord.read({}).contains("hud"));
    // The fallbacks given to read() here and for the tracked cards differ from the expected
    // values, so a record that could not be read would fail the test instead of looking freshly
    // reset.
    EXPECT_EQ(MapScale.read(0), 1.0);
    EXPECT_FALSE(CraftingPosition.read({}).custom);
    EXPECT_EQ(TrackedCardsJson.read("x"), "");
}

}  // namespace
