// The layout commands on the simulated desktop: the slots handed over and kept,
// their use switched on and off, the overlays on screen moved to them, and the
// screen as the placement rules see it.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/layout_commands.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct LayoutCommands : vdr::testing::OverlayTest {
    // An empty optional stands for a key the page left out, which differs from sending false: an
    // absent `active` leaves the switch alone.
    void set(const Json& slots, std::optional<bool> apply, std::optional<bool> active) {
        ASSERT_TRUE(vdr_layout_set(app(), slots, apply, active).ok());
    }
    // The stored slots, whether in force or not, as {kind: [x, y]}.
    static Json stored() {
        // Reads the record itself. layout_slot_for answers only while the layout is active, so it
        // could not tell a kept slot from a lost one.
        const LayoutSlots s = LayoutRecord.read({});
        Json out = Json::object();
        for (const auto& [kind, slot] : s) out[kind] = {slot.x_pct, slot.y_pct};
        return out;
    }
    // The HUD and the map on screen, both wanted.
    void show_hud_and_map() {
        ASSERT_TRUE(vdr_overlay_publish(app(), {{"visible", true}, {"position", "right-middle"}}).ok());
        ASSERT_TRUE(vdr_map_open(app(), {{"visible", true}}).ok());
        // Runs out the delayed placements and re-checks of the show, so that moves recorded after
        // clear_ops come from the layout command.
        sim::advance(4000);
        sim::clear_ops();
    }
};

TEST_F(LayoutCommands, TheScreenIsThePrimaryDisplayAtLeast800By600WithTheUnflooredScale) {
    struct Case { vdr::native::Rect screen; std::uint32_t dpi; const char* answer; };
    // The scale is dpi / 96: 120 gives 1.25, and 24 gives 0.25 with no lower limit, while an
    // unknown dpi of 0 counts as 1. The 640 x 480 screen is raised to 800 x 600. The origin is
    // reported as 0,0 even for the screen that starts at x = 1920.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 120, R"({"height":1080,"originX":0,"originY":0,"scale":1.25,"width":1920})"},
        {{0, 0, 640, 480}, 96, R"({"height":600,"originX":0,"originY":0,"scale":1.0,"width":800})"},
        {{0, 0, 2560, 1440}, 0, R"({"height":1440,"originX":0,"originY":0,"scale":1.0,"width":2560})"},
        {{1920, 0, 1280, 1024}, 24, R"({"height":1024,"originX":0,"originY":0,"scale":0.25,"width":1280})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        sim::set_screen(c.screen, c.dpi);
        // No page may call it: the answer as the dispatcher would send it.
        auto screen = vdr_layout_screen();
        // Stops before value() is read from a failed result, and prints the error.
        ASSERT_TRUE(screen) << screen.error();
        EXPECT_EQ(screen.value().dump(), c.answer);
    }
}

// An entry is taken whole or not at all: a bad xPct beside a good yPct changes nothing. Kinds that
// are not mentioned keep their slots, as the HUD does in the clamping case, where -5 becomes 0 and
// 120 becomes 92.
TEST_F(LayoutCommands, OnlyValidSlotsReplaceTheStoredOnesAndNoneIsEverCleared) {
    struct Case { const char* name; Json slots; Json after; };
    const Json before = {{"hud", {10.0, 20.0}}, {"minimap", {30.0, 40.0}}};
    const Case cases[] = {
        {"a text xPct", {{"hud", {{"xPct", "10"}, {"yPct", 5}}}}, before},
        {"null slots", nullptr, before},
        {"an array", Json::array({1, 2}), before},
        {"an entry that is not an object", {{"hud", 5}, {"minimap", nullptr}}, before},
        {"a missing yPct", {{"hud", {{"xPct", 1}}}}, before},
        {"clamped to 0..92", {{"minimap", {{"xPct", -5}, {"yPct", 120}}}},
         {{"hud", {10.0, 20.0}}, {"minimap", {0.0, 92.0}}}},
        {"every kind, an unknown one ignored",
         {{"hud", {{"xPct", 1}, {"yPct", 2.5}}}, {"crafting", {{"xPct", 3}, {"yPct", 4}}},
          {"tracker", {{"xPct", 5}, {"yPct", 6}}}, {"minimap", {{"xPct", 7}, {"yPct", 8}}},
          {"toast", {{"xPct", 9}, {"yPct", 9}}}},
         {{"hud", {1.0, 2.5}}, {"crafting", {3.0, 4.0}}, {"tracker", {5.0, 6.0}}, {"minimap", {7.0, 8.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same two slots, because an accepted case would otherwise
        // change what the next one starts from.
        LayoutRecord.write([](LayoutSlots& s) { s = LayoutSlots{{"hud", LayoutSlot{10, 20}}, {"minimap", LayoutSlot{30, 40}}}; });
        set(c.slots, std::nullopt, std::nullopt);
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(LayoutCommands, SlotsSentWhileInactiveAreKeptAndComeBackWhenSwitchedOn) {
    show_hud_and_map();
    // Sent with apply true and active false: the slot is stored, but a layout that is off has no
    // say in where the windows go.
    const Json slots = {{"hud", {{"xPct", 50}, {"yPct", 50}}}};
    set(slots, true, false);
    EXPECT_FALSE(LAYOUT_ACTIVE.load());
    // The lookup used for placing returns nothing while the switch is off, although the record
    // already holds the slot.
    EXPECT_FALSE(layout_slot_for("hud"));
    // Not in force: nothing moves, though asked to.
    EXPECT_TRUE(sim::ops().empty());
    // Without `active` the switch stays as it was.
    set(Json::object(), std::nullopt, std::nullopt);
    EXPECT_FALSE(LAYOUT_ACTIVE.load());
    set(Json::object(), std::nullopt, true);
    EXPECT_TRUE(LAYOUT_ACTIVE.load());
    // The two calls in between sent an empty object, which clears nothing, so the slot from the
    // first call takes effect as soon as the switch is on.
    EXPECT_EQ(layout_slot_for("hud"), (LayoutSlot{50, 50}));
}

TEST_F(LayoutCommands, ApplyMovesTheHudAndTheMapOnScreenToTheirSlotsAtOnce) {
    show_hud_and_map();
    // Through the page's call, as the control panel sends it.
    auto call = sim::page_invoke(
        "main", "vdr_layout_set",
        {{"slots", {{"hud", {{"xPct", 50}, {"yPct", 50}}}, {"minimap", {{"xPct", 2}, {"yPct", 58}}}}},
         {"apply", true},
         {"active", true}});
    // The call is answered during the pump. The time is not advanced, so the moves checked below
    // happen within the command and not on a timer.
    sim::pump();
    ASSERT_TRUE(call->answered && call->ok) << call->error;
    EXPECT_TRUE(call->value.is_null());
    // A slot is a percentage of the screen for the top-left corner, moved back where the window
    // would not fit. The HUD gets x = 960, and y = 540 would end at 1280, so it becomes 1080 - 740
    // = 340. The map's 2 % and 58 % give 38.4 and 626.4, placed as 38 and 626.
    EXPECT_EQ(ops_of_kinds({OpKind::NativePlace}),
              (std::vector<std::string>{"native_place Ops HUD 960,340 600x740", "native_place Ops Map 38,626 380x380"}));
    const auto map_ops = ops_of_kinds({OpKind::Size, OpKind::Position, OpKind::Show});
    // The HUD is moved first and leaves size and show operations of its own, so the map's three
    // are taken from the end of the list.
    EXPECT_EQ(std::vector<std::string>(map_ops.end() - 3, map_ops.end()),
              (std::vector<std::string>{"size vdr-ops-map [380.0,380.0]", "position vdr-ops-map 38,626",
                                        "show vdr-ops-map"}));
}

TEST_F(LayoutCommands, ApplyMovesTheTrackerAtScaleOneAndTheRecipeWindowOnlyWhileTheyAreOnScreen) {
    struct Case { const char* name; bool tracker_shown; bool recipe_shown; std::vector<std::string> placed; };
    const std::string hud = "native_place Ops HUD 960,340 600x740";
    // The tracker is published at scale 1.5 below, which would make it 510 x 840, but the layout
    // places it at its plain 340 x 560. Its 10 % slot is 192,108 and the recipe window's 5 % slot
    // is 96,54.
    const std::string tracker = "native_place Crafting Tracked 192,108 340x560";
    const std::string recipe = "native_place Crafting Recipes 96,54 1280x900";
    const std::string map = "native_place Ops Map 38,626 380x380";
    // The expected lists also fix the order of the moves: HUD, tracker, recipe window, map. A
    // hidden window drops out without changing the order of the others.
    const Case cases[] = {
        {"both shown", true, true, {hud, tracker, recipe, map}},
        {"the tracker hidden", false, true, {hud, recipe, map}},
        {"the recipe window hidden", true, false, {hud, tracker, map}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both built and shown first, so a hidden one exists when the layout comes.
        ASSERT_TRUE(vdr_crafting_tracked_publish(app(), {{"visible", true}, {"scale", 1.5}}).ok());
        ASSERT_TRUE(vdr_crafting_open(app(), Json::object()).ok());
        show_hud_and_map();
        if (!c.tracker_shown) {
            ASSERT_TRUE(vdr_crafting_tracked_publish(app(), {{"visible", false}}).ok());
        }
        if (!c.recipe_shown) {
            ASSERT_TRUE(vdr_crafting_close(app()).ok());
        }
        // Lets whatever the opening and hiding started come to an end, so none of it is mistaken
        // for a move by the layout.
        sim::advance(1000);
        sim::clear_ops();
        set({{"hud", {{"xPct", 50}, {"yPct", 50}}}, {"tracker", {{"xPct", 10}, {"yPct", 10}}},
             {"crafting", {{"xPct", 5}, {"yPct", 5}}}, {"minimap", {{"xPct", 2}, {"yPct", 58}}}},
            true, true);
        EXPECT_EQ(ops_of_kinds({OpKind::NativePlace}), c.placed);
        // Re-placing never brings a hidden window up.
        const auto shows = ops_of_kinds({OpKind::Show});
        // A tracker on screen is shown once more as part of its move, whereas the recipe window is
        // moved without any show, even when it is up.
        EXPECT_EQ(std::count(shows.begin(), shows.end(), "show vdr-ops-crafting-tracked"), c.tracker_shown ? 1 : 0);
        EXPECT_EQ(std::count(shows.begin(), shows.end(), "show vdr-ops-crafting"), 0);
        set(Json::object(), std::nullopt, false);
    }
}

TEST_F(LayoutCommands, OverlaysNotOnScreenOrNotAskedToMoveStayWhereTheyAre) {
    struct Case { const char* name; std::optional<bool> apply; bool hide_all; };
    // Nothing moves unless apply is true, and even then just the overlays that are wanted and on
    // screen, so the last case asks for a move with none to make.
    const Case cases[] = {
        {"apply absent", std::nullopt, false},
        {"apply false", false, false},
        {"hidden overlays", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_hud_and_map();
        if (c.hide_all) {
            // The HUD and the map hidden, a recipe window that exists but is hidden,
            // and a map shown from a thumbnail while the panel does not want it.
            ASSERT_TRUE(vdr_overlay_publish(app(), {{"visible", false}}).ok());
            ASSERT_TRUE(vdr_map_close(app()).ok());
            // The image alone brings the map up without `visible`, so the window is on screen
            // while the panel's wish stays off. Being on screen is not enough to be moved.
            ASSERT_TRUE(vdr_map_open(app(), {{"image", "./maps/ruin.webp"}}).ok());
            vdr::platform::WindowOptions recipe;
            recipe.label = "vdr-ops-crafting";
            recipe.page = "crafting.html";
            recipe.title = "Crafting Recipes";
            // Built but not shown: a check that merely looked for the window's existence would
            // wrongly move it.
            recipe.visible = false;
            ASSERT_TRUE(vdr::platform::build_window(app(), recipe).ok());
            sim::advance(1000);
            sim::clear_ops();
        }
        set({{"hud", {{"xPct", 50}, {"yPct", 50}}}, {"minimap", {{"xPct", 2}, {"yPct", 58}}},
             {"crafting", {{"xPct", 5}, {"yPct", 5}}}},
            c.apply, true);
        // Gives a delayed placement the time to show up, so the empty list below covers timers as
        // well as the call itself.
        sim::advance(1000);
        EXPECT_EQ(ops_of_kinds({OpKind::NativePlace, OpKind::Position, OpKind::Size, OpKind::Show}),
                  std::vector<std::string>{});
        // The slot is stored and in force even though nothing moved, so the next opening of the
        // map can use it.
        EXPECT_EQ(layout_slot_for("minimap"), (LayoutSlot{2, 58}));
        // Just the last case builds a recipe window. In the other rounds the lookup finds none and
        // there is nothing to close.
        if (auto recipe = vdr::platform::get_window(app(), "vdr-ops-crafting")) vdr::platform::window_close(*recipe);
        set(Json::object(), std::nullopt, false);
    }
}

}  // namespace
