// Where overlays go: the screen model, the seven anchors, the percent slots and
// the HUD rectangle, as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/window_monitor.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;

// The origin comes last here so that it can default to 0,0, whereas screen_model_from takes it
// first.
ScreenModel screen(std::int32_t w, std::int32_t h, std::uint32_t dpi, std::int32_t ox = 0, std::int32_t oy = 0) {
    return screen_model_from(ox, oy, w, h, dpi);
}

// Tests that change the shared overlay state use this fixture, which resets it before each one.
// The plain tests that compute a HUD rectangle need the layout to be inactive, since a slot in
// force would replace the anchor they check.
struct Fixture : vdr::testing::OverlayTest {};

TEST(Pixels, RoundHalfAwayFromZeroAndSaturate) {
    EXPECT_EQ(round_to_i32(2.5), 3);
    EXPECT_EQ(round_to_i32(0.5), 1);
    EXPECT_EQ(round_to_i32(-2.5), -3);
    // Converting NaN or an out-of-range double to an integer with a plain cast is undefined in
    // C++, so these inputs need defined results: 0 for NaN, and the nearest limit for the others,
    // infinity included.
    EXPECT_EQ(round_to_i32(std::nan("")), 0);
    EXPECT_EQ(round_to_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_i32(-1e12), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(round_to_i32(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturate_i32(std::int64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
}

TEST(ScreenModel, RaisesSmallScreensAndDerivesTheFactorAndMargin) {
    // X and Y are the sizes after raising, d is the plain factor, floored is the factor held at
    // 0.5 or more, and m is the margin in physical pixels.
    struct Case { std::int32_t w, h; std::uint32_t dpi; std::int32_t X, Y; double d, floored; std::int32_t m; };
    // The factor is the DPI divided by 96, and a DPI of 0 counts as 96. Width and height are
    // raised to at least 800 and 600, which also covers zero and negative sizes.
    const Case cases[] = {
        {1920, 1080, 96, 1920, 1080, 1.0, 1.0, 16},
        {1920, 1080, 144, 1920, 1080, 1.5, 1.5, 24},
        {1920, 1080, 99, 1920, 1080, 1.03125, 1.03125, 17},  // 16.5 rounds away from zero
        {1920, 1080, 24, 1920, 1080, 0.25, 0.5, 4},
        {1920, 1080, 0, 1920, 1080, 1.0, 1.0, 16},
        {640, 480, 96, 800, 600, 1.0, 1.0, 16},
        {0, -5, 96, 800, 600, 1.0, 1.0, 16},
    };
    for (const auto& c : cases) {
        const ScreenModel s = screen(c.w, c.h, c.dpi);
        EXPECT_EQ(s.width, c.X);
        EXPECT_EQ(s.height, c.Y);
        EXPECT_DOUBLE_EQ(s.factor, c.d);
        // The margin follows the plain factor, not the floored one. At 24 DPI it is 16 x 0.25 = 4,
        // where the floored 0.5 would give 8.
        EXPECT_DOUBLE_EQ(s.floored_factor(), c.floored);
        EXPECT_EQ(s.margin(), c.m) << c.dpi;
    }
}

// Trimming covers Unicode spaces such as the no-break and the ideographic space, not just ASCII
// ones. An unknown name becomes top-center, which is not the HUD's own start value, right-middle.
TEST(Anchors, NormaliseTrimsLowerCasesAndFallsBackToTopCenter) {
    EXPECT_EQ(normalize_anchor("  Lower-Right\t"), "lower-right");
    EXPECT_EQ(normalize_anchor("\u00a0lower-right\u3000"), "lower-right");
    EXPECT_EQ(normalize_anchor("TOP-CENTER"), "top-center");
    EXPECT_EQ(normalize_anchor(""), "top-center");
    EXPECT_EQ(normalize_anchor("middle"), "top-center");
    EXPECT_EQ(normalize_anchor("top_left"), "top-center");
    EXPECT_EQ(normalize_anchor("RIGHT-MIDDLE"), "right-middle");
}

// At 96 DPI the right edge gives x = 1920 - 600 - 16 = 1304, the lower edge y = 1080 - 740 - 16 =
// 324, and the centred positions are (1920 - 600) / 2 = 660 and (1080 - 740) / 2 = 170. At 144 DPI
// the same sums give 1920 - 900 - 24 = 996 and (1920 - 900) / 2 = 510.
TEST(Anchors, SevenAnchorsOfTheFullHud) {
    struct Case { const char* anchor; Corner at96; Corner at144; };
    // 600 x 740 at 96 DPI (margin 16); at 144 DPI (margin 24) 900 x 1110 would be
    // taller than the screen, so the window is cut to its 1080 rows and, with no
    // room for a margin, sits at y = 0.
    const Case cases[] = {
        {"top-left", {16, 16}, {24, 0}},
        {"top-center", {660, 16}, {510, 0}},
        {"top-right", {1304, 16}, {996, 0}},
        {"left-middle", {16, 170}, {24, 0}},
        {"right-middle", {1304, 170}, {996, 0}},
        {"lower-left", {16, 324}, {24, 0}},
        {"lower-right", {1304, 324}, {996, 0}},
    };
    for (const auto& c : cases) {
        const HudRect r96 = compute_hud_rect(c.anchor, false, 1.0, screen(1920, 1080, 96));
        EXPECT_EQ((Corner{r96.x, r96.y}), c.at96) << c.anchor;
        EXPECT_EQ(r96.width, 600);
        EXPECT_EQ(r96.height, 740);
        const HudRect r144 = compute_hud_rect(c.anchor, false, 1.0, screen(1920, 1080, 144));
        EXPECT_EQ((Corner{r144.x, r144.y}), c.at144) << c.anchor;
        EXPECT_EQ(r144.width, 900);
        EXPECT_EQ(r144.height, 1080);
        // The logical size is worked back from the cut physical one, 1080 / 1.5 = 720 rows instead
        // of 740, so it describes the window as it really is.
        EXPECT_DOUBLE_EQ(r144.logical_width, 600);
        EXPECT_DOUBLE_EQ(r144.logical_height, 720);
    }
}

TEST(Anchors, UnusualFactorsAndScreens) {
    // The wanted rectangle lists the logical width and height first, then x, y, and the physical
    // width and height.
    struct Case { const char* anchor; bool compact; double scale; ScreenModel s; HudRect want; };
    // Sizes are rounded before the position is worked out from them, and a centred position drops
    // its half pixel: at 99 DPI, (1080 - 763) / 2 = 158.5 gives 158. An edge margin shrinks to the
    // room that is left: 762 rows on a screen of 768 leave 6, so y is 6 and not 16. With an origin
    // of 1280,-200 the right edge gives 1280 + 1920 - 600 - 16 = 2584, and the middle -200 + 170 =
    // -30.
    const Case cases[] = {
        // DPI 99: 618.75 x 763.125 round to 619 x 763, margin 16.5 rounds to 17.
        {"right-middle", false, 1.0, screen(1920, 1080, 99), {600, 740, 1284, 158, 619, 763}},
        // DPI 24: a quarter of the logical size, margin 4.
        {"right-middle", false, 1.0, screen(1920, 1080, 24), {600, 740, 1766, 447, 150, 185}},
        {"top-left", false, 1.0, screen(1920, 1080, 24), {600, 740, 4, 4, 150, 185}},
        // 640 x 480 counts as 800 x 600, which the full HUD's height is cut to.
        {"lower-right", false, 1.0, screen(640, 480, 96), {600, 600, 184, 0, 600, 600}},
        {"top-center", true, 1.0, screen(640, 480, 96), {520, 128, 140, 16, 520, 128}},
        // Compact at the smallest scale: 364 x 89.6 logical, 364 x 90 physical.
        {"top-center", true, 0.7, screen(1920, 1080, 96), {364, 89.6, 778, 16, 364, 90}},
        {"top-center", true, 0.5, screen(1920, 1080, 96), {364, 89.6, 778, 16, 364, 90}},
        {"right-middle", false, std::nan(""), screen(1920, 1080, 96), {600, 740, 1304, 170, 600, 740}},
        {"right-middle", false, INFINITY, screen(1920, 1080, 96), {600, 740, 1304, 170, 600, 740}},
        // A size above 1.6 counts as 1.6; 1184 rows are cut to 1080, the margin gives way.
        {"top-left", false, 2.0, screen(1920, 1080, 96), {960, 1080, 16, 0, 960, 1080}},
        {"lower-right", false, 1.6, screen(1366, 768, 96), {960, 768, 390, 0, 960, 768}},
        // Wider than the screen as well: cut on both sides, at the origin.
        {"right-middle", false, 1.6, screen(1366, 768, 144), {1366 / 1.5, 512, 0, 0, 1366, 768}},
        // What fits keeps its size, and only the margin that would push it off gives way.
        {"top-left", false, 1.0, screen(1366, 768, 96), {600, 740, 16, 16, 600, 740}},
        {"top-left", false, 1.03, screen(1366, 768, 96), {618, 762.2, 16, 6, 618, 762}},
        // The primary monitor need not start at 0,0.
        {"right-middle", false, 1.0, screen(1920, 1080, 96, 1280, -200), {600, 740, 2584, -30, 600, 740}},
    };
    for (const auto& c : cases) {
        const HudRect r = compute_hud_rect(c.anchor, c.compact, c.scale, c.s);
        // Logical sizes are products of doubles, such as 128 x 0.7, and need a tolerance. The
        // physical values below are whole pixels and must match exactly.
        EXPECT_NEAR(r.logical_width, c.want.logical_width, 1e-9) << c.anchor;
        EXPECT_NEAR(r.logical_height, c.want.logical_height, 1e-9) << c.anchor;
        EXPECT_EQ(r.x, c.want.x) << c.anchor << " dpi " << c.s.dpi;
        EXPECT_EQ(r.y, c.want.y) << c.anchor << " dpi " << c.s.dpi;
        EXPECT_EQ(r.width, c.want.width) << c.anchor;
        EXPECT_EQ(r.height, c.want.height) << c.anchor;
    }
}

TEST(Anchors, HugeValuesSaturateInsteadOfWrapping) {
    // Origin plus width is nearly twice the 32-bit limit here. Wrapping would turn it into a
    // position far off on the other side, so the sum must end at the limit.
    const ScreenModel s = screen(std::numeric_limits<std::int32_t>::max(), 1080, 96,
                                 std::numeric_limits<std::int32_t>::max() - 10, 0);
    const Corner c = anchor_corner("top-right", s, 100, 100);
    EXPECT_EQ(c.x, std::numeric_limits<std::int32_t>::max());
    // This origin is the lowest possible value, but adding the margin of 16 still fits, so the
    // result is exact and not clamped.
    const Corner below = anchor_corner("top-left", screen(1920, 1080, 96, std::numeric_limits<std::int32_t>::min(), 0),
                                       100, 100);
    EXPECT_EQ(below.x, std::numeric_limits<std::int32_t>::min() + 16);
}

TEST_F(Fixture, SlotsReplaceTheAnchorOnlyWhileTheLayoutIsActive) {
    // set_layout_slot stores a slot even while the layout is inactive. Whether the slot is used is
    // decided when it is read.
    set_layout_slot("hud", LayoutSlot{50, 50});
    EXPECT_FALSE(layout_slot_for("hud"));  // stored, but not in force
    LAYOUT_ACTIVE.store(true);
    struct Case { LayoutSlot slot; Corner want; };
    // A slot is a percentage of the screen, limited so that the window stays on it, and no margin
    // is added. For 50,50 that is x = 960, and y = 540 held to 1080 - 740 = 340.
    const Case cases[] = {
        {{50, 50}, {960, 340}},
        {{92, 92}, {1320, 340}},  // min(1766, 1320), min(994, 340)
        {{0, 0}, {0, 0}},
        {{10, 5}, {192, 54}},
    };
    for (const auto& c : cases) {
        set_layout_slot("hud", c.slot);
        const HudRect r = compute_hud_rect("top-left", false, 1.0, screen(1920, 1080, 96));
        EXPECT_EQ((Corner{r.x, r.y}), c.want) << c.slot.x_pct << "," << c.slot.y_pct;
    }
    set_layout_slot("hud", LayoutSlot{50, 50});
    // The percentage is taken of the screen's size and the origin added afterwards: 100 + 960 =
    // 1060 and 50 + 340 = 390.
    const HudRect offset = compute_hud_rect("top-left", false, 1.0, screen(1920, 1080, 96, 100, 50));
    EXPECT_EQ((Corner{offset.x, offset.y}), (Corner{1060, 390}));
    // The slot is still stored at this point. Clearing the flag alone is enough to bring the
    // anchor and its margin back.
    LAYOUT_ACTIVE.store(false);
    const HudRect anchored = compute_hud_rect("top-left", false, 1.0, screen(1920, 1080, 96));
    EXPECT_EQ((Corner{anchored.x, anchored.y}), (Corner{16, 16}));
}

// Both values are clamped to the range 0 to 92, so -5 becomes 0 and 120 becomes 92. Numbers in
// strings are not converted, and one bad or missing value rejects the slot as a whole.
TEST(LayoutSlots, ParseTakesTwoFiniteNumbersAndClamps) {
    EXPECT_EQ(parse_layout_slot(Json{{"xPct", -5}, {"yPct", 120}}), (LayoutSlot{0, 92}));
    EXPECT_EQ(parse_layout_slot(Json{{"xPct", 12.5}, {"yPct", 7u}}), (LayoutSlot{12.5, 7}));
    EXPECT_FALSE(parse_layout_slot(Json{{"xPct", "10"}, {"yPct", 10}}));
    EXPECT_FALSE(parse_layout_slot(Json{{"xPct", 10}}));
    EXPECT_FALSE(parse_layout_slot(Json{{"xPct", 10}, {"yPct", nullptr}}));
    // Two numbers in an array are not enough: the slot has to be an object with named members.
    EXPECT_FALSE(parse_layout_slot(Json::array({10, 10})));
    EXPECT_FALSE(parse_layout_slot(Json(10)));
}

TEST_F(Fixture, StoreLayoutSlotKeepsNothingWhileInactiveAndKeepsTheOldSlotOnBadInput) {
    const Json status = {{"layout", {{"xPct", 30}, {"yPct", 40}}}};
    // A status that arrives while the layout is inactive is dropped, not kept for later: switching
    // the layout on afterwards finds no slot. This differs from set_layout_slot, which stores in
    // either state.
    store_layout_slot("tracker", status);
    LAYOUT_ACTIVE.store(true);
    EXPECT_FALSE(layout_slot_for("tracker"));
    store_layout_slot("tracker", status);
    EXPECT_EQ(layout_slot_for("tracker"), (LayoutSlot{30, 40}));
    // Neither a malformed layout nor a status without one clears the slot, so the window keeps its
    // last good position.
    store_layout_slot("tracker", Json{{"layout", {{"xPct", "1"}, {"yPct", 1}}}});
    store_layout_slot("tracker", Json::object());
    EXPECT_EQ(layout_slot_for("tracker"), (LayoutSlot{30, 40}));
    // An unknown name gets no slot of its own, and storing one for the tracker has left the HUD's
    // empty.
    store_layout_slot("other", status);
    EXPECT_FALSE(layout_slot_for("other"));
    EXPECT_FALSE(layout_slot_for("hud"));
}

TEST_F(Fixture, HudPlacementStartsAtItsInitialValueAndNormalisesWhatIsStored) {
    const HudPlacementValue start = hud_placement();
    EXPECT_EQ(start.anchor, "right-middle");
    EXPECT_FALSE(start.compact);
    EXPECT_EQ(start.scale, 1.0);
    struct Case { const char* anchor; double scale; const char* want_anchor; double want_scale; };
    // A scale that is not finite becomes 1.0, even negative infinity, which is not clamped to the
    // lower bound. Finite scales are held between 0.7 and 1.6. Anchor and scale are corrected
    // separately, so a bad one does not discard the other.
    const Case cases[] = {
        {"  Top-Left ", std::nan(""), "top-left", 1.0},
        {"middle", INFINITY, "top-center", 1.0},
        {"", -INFINITY, "top-center", 1.0},
        {"lower-left", 0.5, "lower-left", 0.7},
        {"lower-left", 2.0, "lower-left", 1.6},
        {"lower-left", 1.25, "lower-left", 1.25},
    };
    for (const auto& c : cases) {
        store_hud_placement(c.anchor, true, c.scale);
        const HudPlacementValue p = hud_placement();
        EXPECT_EQ(p.anchor, c.want_anchor);
        EXPECT_TRUE(p.compact);
        EXPECT_EQ(p.scale, c.want_scale) << c.scale;
    }
}

TEST_F(Fixture, TheScreenModelReadsThePrimaryMonitorAndTheSystemDpi) {
    // The negative origin is that of a primary monitor which does not start at 0. 120 DPI gives a
    // factor of 120 / 96 = 1.25, hence the margin of 20 and the width of 600 x 1.25 = 750 below.
    vdr::sim::set_screen({-1920, 0, 2560, 1440}, 120);
    const ScreenModel s = read_screen_model();
    EXPECT_EQ(s.origin_x, -1920);
    EXPECT_EQ(s.width, 2560);
    EXPECT_EQ(s.height, 1440);
    EXPECT_DOUBLE_EQ(s.factor, 1.25);
    // Without a screen argument the function reads the current screen model itself.
    const HudRect r = compute_hud_rect("top-left", false, 1.0);
    EXPECT_EQ(r.x, -1920 + 20);
    EXPECT_EQ(r.width, 750);
}

TEST_F(Fixture, TheMonitorOfAWindowFallsBackToTheApplicationsPrimary) {
    vdr::sim::set_screen({100, 200, 2560, 1440}, 144);
    // The position is in desktop coordinates, so it includes the monitor's own origin, and the
    // scale is 144 / 96 = 1.5.
    const auto of_main = window_monitor_rect({&vdr::sim::app(), "main"});
    ASSERT_TRUE(of_main);
    EXPECT_EQ(of_main->x, 100);
    EXPECT_EQ(of_main->width, 2560u);
    EXPECT_DOUBLE_EQ(of_main->scale, 1.5);
    // A window that is gone has no monitor of its own.
    const auto of_gone = window_monitor_rect({&vdr::sim::app(), "vdr-ops-map"});
    ASSERT_TRUE(of_gone);
    EXPECT_EQ(of_gone->y, 200);
}

// Poisoned records stay poisoned for the life of the process, so each check runs
// in a child process of its own.
void poison(auto& record) {
    // An exception that leaves the write callback is what poisons a record. It is caught here so
    // that the caller can go on and look at what the poisoned record does.
    try {
        record.write([](auto&) { throw std::runtime_error("abandoned"); });
    } catch (const std::runtime_error&) {
    }
}

TEST(PoisonedRecordsDeathTest, ReadersUseTheirFallbacksAndWritersStoreNothing) {
    // In this style the child process runs the test program afresh instead of going on from a
    // fork, so it does not depend on threads the parent may have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations inside the child would not reach the parent, so the child sums up its
    // checks in its exit code. The placement is stored before and after the poisoning with
    // different values, and reading must give neither, but the start values. The slot is stored
    // and in force before its record is poisoned, so its absence can only come from the poisoning.
    EXPECT_EXIT(
        {
            store_hud_placement("top-left", true, 1.5);
            poison(HudPlacement);
            store_hud_placement("lower-left", false, 0.8);
            const HudPlacementValue p = hud_placement();
            LAYOUT_ACTIVE.store(true);
            set_layout_slot("hud", LayoutSlot{10, 10});
            poison(LayoutRecord);
            const bool slots_gone = !layout_slot_for("hud");
            std::exit(p.anchor == "right-middle" && !p.compact && p.scale == 1.0 && slots_gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
