// The mini map on the simulated desktop: its size, fade and place, the show
// sequence, one window reused, and closes that win over earlier opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_page.hpp"
#include "lib/overlay/layout_commands.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/minimap/window.hpp"
#include "lib/overlay/publishing.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// The quotes, the backslash and the tag in the title would break a script put together without
// escaping. The status has no visible, scale, opacity or layout, so it also shows what the
// defaults are.
const Json kThumbnail = {{"title", "Ruin \"Station\" \\ <b>"}, {"image", "./maps/ruin.webp"}, {"credits", "c"}};

struct MiniMap : vdr::testing::OverlayTest {
    // A fatal failure in a helper ends only the helper, not the test that called it. The test is
    // still marked as failed.
    void open(const Json& status) { ASSERT_TRUE(vdr_map_open(app(), status).ok()); }
    void close() { ASSERT_TRUE(vdr_map_close(app()).ok()); }
};

TEST_F(MiniMap, AThumbnailOpensTheMapAfter40MsWithTheWholeSequence) {
    open(kThumbnail);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"map_open: deferred"}));
    sim::advance(39);
    EXPECT_FALSE(exists(kMiniMapWindow));
    // This brings the clock to exactly 40 ms, the moment the deferred open runs.
    sim::advance(1);
    ASSERT_TRUE(exists(kMiniMapWindow));
    // A further second, so that any late or repeated step would be in the lists compared below.
    sim::advance(1000);

    const auto build = sim::ops_of(OpKind::Build);
    ASSERT_EQ(build.size(), 1u);
    EXPECT_EQ(build[0].target, "vdr-ops-map");
    EXPECT_EQ(build[0].detail, "map.html");
    // Build and show carry the same time: once the deferred open runs, it does not wait between
    // the two.
    EXPECT_EQ(build[0].at_ms, sim::ops_of(OpKind::Show).front().at_ms);
    // Built taking the mouse; then raised, shown by the toolkit, placed. The page
    // gets the status by event and by script, unchanged, then the fade (92 % by
    // default), once it has loaded.
    EXPECT_EQ(ops_of_kinds({OpKind::AlwaysOnTop, OpKind::Unminimize, OpKind::Position, OpKind::Show,
                            OpKind::NativePlace, OpKind::IgnoreCursor}),
              (std::vector<std::string>{"ignore_cursor vdr-ops-map false", "always_on_top vdr-ops-map true",
                                        "unminimize vdr-ops-map", "show vdr-ops-map", "position vdr-ops-map 770,350",
                                        "native_place Ops Map 770,350 380x380", "ignore_cursor vdr-ops-map false"}));
    const auto page = ops_of_kinds({OpKind::Emit, OpKind::Eval});
    // Exactly three deliveries reach the page, and the checks below read them by index.
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0], "emit vdr-ops-map vdr-map " + kThumbnail.dump());
    EXPECT_EQ(page[1], "eval vdr-ops-map " + publish_script("__vdrOpsMapLast", "__vdrApplyOpsMap", kThumbnail).value());
    ASSERT_EQ(page[2].rfind("eval vdr-ops-map ", 0), 0u);
    // The prefix "eval vdr-ops-map " is 17 characters long, so what is left is the script itself.
    EXPECT_EQ(vdr::testing::opacity_after(page[2].substr(17)), "0.92");
    // Centred on the fixture's 1920 x 1080 screen: (1920 - 380) / 2 = 770 and (1080 - 380) / 2 =
    // 350.
    EXPECT_EQ(last_detail(OpKind::NativePlace), "770,350 380x380");

    const auto f = fake(kMiniMapWindow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, "Ops Map");
    EXPECT_TRUE(f->visible && f->topmost && f->noactivate);
    EXPECT_EQ(f->rect.x, 770);
    EXPECT_EQ(f->rect.width, 380);
    // A thumbnail's status says nothing about whether the map is wanted.
    EXPECT_FALSE(MAP_VISIBLE.load());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"map_open: deferred", "create map: window built ok"}));
}

TEST_F(MiniMap, TheScaleSetsTheSideAndALaterOpenReplacesIt) {
    struct Case { Json scale; double side; };
    // The side is 380 times the scale, with the scale held between 0.7 and 1.6. So 2.5 gives 380 x
    // 1.6 = 608, 0.2 gives 380 x 0.7 = 266 and 1.25 gives 475. A missing scale and one given as
    // text both count as 1.0.
    const Case cases[] = {{2.5, 608}, {0.2, 266}, {nullptr, 380}, {"1.5", 380}, {1.25, 475}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale.dump());
        sim::clear_ops();
        Json status = {{"visible", true}};
        // A null in the table means that the key is left out of the status, not that a null is
        // sent.
        if (!c.scale.is_null()) status["scale"] = c.scale;
        open(status);
        sim::advance(100);
        EXPECT_EQ(last_detail(OpKind::Size), Json({c.side, c.side}).dump());
        // What is stored is the limited scale, not the one asked for: after 2.5 it reads 608 / 380
        // = 1.6.
        EXPECT_DOUBLE_EQ(MapScale.read(0), c.side / 380);
    }
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 0u) << "the first open's window is reused";
}

TEST_F(MiniMap, TheOpacityScriptSetsTheDocumentElementOnly) {
    struct Case { Json opacity; const char* value; };
    // The opacity is a percentage, held between 40 and 100 and written as a fraction. 20 and -3
    // both rise to 0.4, 150 falls to 1 and 55.5 stays 0.555. Text is not read as a number and
    // gives the default, 0.92.
    const Case cases[] = {{nullptr, "0.92"}, {20, "0.4"}, {150, "1"}, {55.5, "0.555"}, {"50", "0.92"}, {-3, "0.4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity.dump());
        sim::clear_ops();
        Json status = kThumbnail;
        if (!c.opacity.is_null()) status["opacity"] = c.opacity;
        open(status);
        sim::advance(100);
        // The fade script runs after the publish script, so it is the last one recorded.
        EXPECT_EQ(vdr::testing::opacity_after(last_detail(OpKind::Eval)), c.value);
    }
}

TEST_F(MiniMap, WithoutASlotTheMapIsCentredOnItsMonitor) {
    struct Case { vdr::native::Rect monitor; std::uint32_t dpi; Json scale; const char* place; const char* position; };
    // Physical side = 380 x scale x dpi / 96, then half of the space left on each axis is added to
    // the monitor's origin. At 144 DPI the side is 570 and x is (3840 - 570) / 2 = 1635. In the
    // last case 380 x 1.6 x 2 = 1216 is cut to 300, so x is -300 + (400 - 300) / 2 = -250, and y
    // stays at the monitor's top, 40.
    const Case cases[] = {
        {{0, 0, 2560, 1440}, 96, 1.0, "1090,530 380x380", "1090,530"},
        {{2560, 0, 2560, 1440}, 96, 1.0, "3650,530 380x380", "3650,530"},
        {{0, 0, 3840, 2160}, 144, 1.0, "1635,795 570x570", "1635,795"},
        // A map larger than its monitor is cut to the monitor's shorter side.
        {{-300, 40, 400, 300}, 192, 1.6, "-250,40 300x300", "-250,40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // The window of the case before is still there, so each open has to work out its place
        // from the screen as it is now.
        sim::set_screen(c.monitor, c.dpi);
        sim::clear_ops();
        open({{"visible", true}, {"scale", c.scale}});
        sim::advance(100);
        // The native placement and the toolkit's position must agree, both in physical pixels, or
        // the two calls would move the map to different spots.
        EXPECT_EQ(last_detail(OpKind::NativePlace), c.place);
        EXPECT_EQ(last_detail(OpKind::Position), c.position);
    }
}

TEST_F(MiniMap, AnActiveSlotPlacesTheMapWithoutAMargin) {
    ASSERT_TRUE(vdr_layout_set(app(), Json::object(), std::nullopt, true).ok());
    open({{"visible", true}, {"layout", {{"xPct", 2}, {"yPct", 58}}}});
    sim::advance(100);
    // The slot is a percentage of the whole screen, not of the space left beside the map: 2 % of
    // 1920 is 38.4 and 58 % of 1080 is 626.4, which come out as 38 and 626.
    EXPECT_EQ(last_detail(OpKind::NativePlace), "38,626 380x380");
    // A later status's slot replaces it; one without a slot keeps it.
    open({{"visible", true}, {"layout", {{"xPct", 92}, {"yPct", 92}}}, {"scale", 1.6}});
    sim::advance(100);
    // 92 % would put the corner at about 1766,993 and the map partly off the screen. It is pulled
    // back to 1920 - 608 = 1312 and 1080 - 608 = 472.
    EXPECT_EQ(last_detail(OpKind::NativePlace), "1312,472 608x608");
    // A thumbnail's status keeps the slot and takes the scale 1.0.
    open(kThumbnail);
    sim::advance(100);
    // The same slot with the smaller side is pulled back less far: 1920 - 380 = 1540 and 1080 -
    // 380 = 700.
    EXPECT_EQ(last_detail(OpKind::NativePlace), "1540,700 380x380");
}

TEST_F(MiniMap, VisibleFalseOnAFreshStartBuildsNothing) {
    // Starts from true, so that the false found at the end must come from the open.
    MAP_VISIBLE.store(true);
    open({{"visible", false}, {"scale", 1.5}});
    // Well past the deferral and the 10 second wait, so a late build or a late log line would show
    // up.
    sim::advance(20000);
    EXPECT_FALSE(MAP_VISIBLE.load());
    EXPECT_FALSE(exists(kMiniMapWindow));
    EXPECT_TRUE(sim::ops().empty());
    // The scale is kept even though no window is built.
    EXPECT_EQ(MapScale.read(0), 1.5);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"map_open: deferred"}));
}

TEST_F(MiniMap, OnlyABooleanVisibleChangesWhetherTheMapIsWanted) {
    struct Case { Json visible; bool before; bool after; };
    // Text and numbers are not turned into booleans: "true" leaves a false flag false, and 1
    // leaves a true flag true.
    const Case cases[] = {{true, false, true}, {"true", false, false}, {"true", true, true}, {1, true, true},
                          {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible.dump());
        MAP_VISIBLE.store(c.before);
        Json status = kThumbnail;
        if (!c.visible.is_null()) status["visible"] = c.visible;
        open(status);
        // Checked before the clock moves, because the call itself sets the flag and not the
        // deferred work.
        EXPECT_EQ(MAP_VISIBLE.load(), c.after);
        sim::advance(100);
        EXPECT_TRUE(fake(kMiniMapWindow)->visible) << "every open but visible false shows the map";
    }
}

TEST_F(MiniMap, TwoOpensBuildOneWindowAndACloseHidesItForReuse) {
    // No time passes between the two opens, so both are pending at once. The first to run builds
    // the window and the second must find it, which gives one build but two shows.
    open(kThumbnail);
    open({{"visible", true}, {"title", "CZ Mini Map"}});
    sim::advance(200);
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 1u);
    EXPECT_EQ(log_count("create map: window built ok"), 1u);
    EXPECT_EQ(sim::ops_of(OpKind::Show).size(), 2u);

    sim::clear_ops();
    close();
    EXPECT_FALSE(MAP_VISIBLE.load());
    // The window is hidden natively first, then through the toolkit, and then made to let the
    // mouse through. There is no close in the list, so the window stays for the next open.
    EXPECT_EQ(ops_of_kinds({OpKind::NativeHide, OpKind::Hide, OpKind::IgnoreCursor, OpKind::Close}),
              (std::vector<std::string>{"native_hide Ops Map", "hide vdr-ops-map", "ignore_cursor vdr-ops-map true"}));
    EXPECT_FALSE(fake(kMiniMapWindow)->visible);

    open(kThumbnail);
    sim::advance(100);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    EXPECT_TRUE(fake(kMiniMapWindow)->visible);
}

TEST_F(MiniMap, ACloseWithin40MsOfAnOpenWins) {
    open(kThumbnail);
    // One millisecond before the open would act, the latest whole millisecond at which a close can
    // still prevent the build.
    sim::advance(39);
    close();
    sim::advance(1000);
    EXPECT_FALSE(exists(kMiniMapWindow));
    EXPECT_TRUE(sim::ops_of(OpKind::Show).empty());

    // With the window built: the close also wins over an open just before it.
    open(kThumbnail);
    sim::advance(100);
    open({{"visible", true}, {"title", "CZ Mini Map"}});
    close();
    // Removes the steps of the close itself. From here on an empty list means that the pending
    // open came due and did nothing.
    sim::clear_ops();
    sim::advance(1000);
    EXPECT_TRUE(sim::ops().empty());
    EXPECT_FALSE(fake(kMiniMapWindow)->visible);
    // A later open is not held back by the earlier close.
    open(kThumbnail);
    sim::advance(100);
    EXPECT_TRUE(fake(kMiniMapWindow)->visible);
}

TEST_F(MiniMap, ACloseWhileAFailedBuildIsAwaitedWins) {
    sim::fail_builds("vdr-ops-map", true);
    open(kThumbnail);
    // The build is tried and fails at 40 ms, and from then on the open waits for a window to
    // appear.
    sim::advance(40);
    EXPECT_EQ(log_lines().back(), "create map: FAILED");
    sim::advance(500);
    close();
    // A window of that label that turns up during the wait is not shown.
    sim::fail_builds("vdr-ops-map", false);
    // Built hidden by the test itself, with the map's label, so that it is just what the waiting
    // open looks for.
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-map";
    o.page = "map.html";
    o.title = "Ops Map";
    o.visible = false;
    ASSERT_TRUE(vdr::platform::build_window(app(), o).ok());
    sim::clear_ops();
    // Runs past the rest of the 10 second wait. Neither a show nor an event may come from the open
    // that was closed.
    sim::advance(20000);
    EXPECT_TRUE(sim::ops_of(OpKind::Show).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());
}

TEST_F(MiniMap, AFailedBuildIsWaitedFor10SecondsThenLogged) {
    sim::fail_builds("vdr-ops-map", true);
    open(kThumbnail);
    // The wait starts with the failed build at 40 ms, so this stops 1 ms short of its end, and the
    // next step reaches 10,040 ms exactly.
    sim::advance(40 + 9999);
    EXPECT_EQ(log_count("map_open: missing after wait"), 0u);
    sim::advance(1);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"map_open: deferred", "create map: FAILED", "map_open: missing after wait"}));
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());
}

TEST_F(MiniMap, ACloseOfAMapNeverBuiltOnlyClearsTheFlag) {
    MAP_VISIBLE.store(true);
    close();
    EXPECT_FALSE(MAP_VISIBLE.load());
    // With no window there is nothing to hide, so the close must not touch the desktop at all.
    EXPECT_TRUE(sim::ops().empty());
}

TEST_F(MiniMap, APageThatLoadsSlowlyGetsTheStatusOnceLoadedAndInOrder) {
    // Set before the open, so that the page stays unloaded until the test finishes the load by
    // hand.
    sim::set_auto_load(false);
    open(kThumbnail);
    sim::advance(100);
    // The show does not wait for the page. Only what is meant for the page is held back.
    ASSERT_TRUE(fake(kMiniMapWindow)->visible);
    // No page yet: the event and the two scripts wait for it.
    EXPECT_TRUE(ops_of_kinds({OpKind::Emit, OpKind::Eval}).empty());
    // Finishing the load releases what was held, in the order in which it was sent: event, status
    // script, fade.
    sim::finish_load("vdr-ops-map", "vdr://app/map.html");
    const auto delivered = ops_of_kinds({OpKind::Emit, OpKind::Eval});
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0], "emit vdr-ops-map vdr-map " + kThumbnail.dump());
    EXPECT_EQ(delivered[1],
              "eval vdr-ops-map " + publish_script("__vdrOpsMapLast", "__vdrApplyOpsMap", kThumbnail).value());
    ASSERT_EQ(delivered[2].rfind("eval vdr-ops-map ", 0), 0u);
    EXPECT_EQ(vdr::testing::opacity_after(delivered[2].substr(17)), "0.92");
}

TEST_F(MiniMap, AtMost64DeliveriesWaitForAPageAndTheOldestGoFirst) {
    sim::set_auto_load(false);
    open(kThumbnail);
    sim::advance(100);
    // With the map's own three this makes 73 deliveries for 64 places, so 9 must go: those three
    // and then the scripts 0 to 5.
    for (int i = 0; i < 70; ++i) vdr::platform::eval_in_window({&app(), "vdr-ops-map"}, std::to_string(i));
    const auto dropped = sim::ops_of(OpKind::HeldDropped);
    // The map's own three came first and go first, then the oldest three of ours.
    ASSERT_EQ(dropped.size(), 9u);
    EXPECT_EQ(dropped[0].detail.rfind("emit vdr-map ", 0), 0u);
    EXPECT_EQ(dropped[8].detail, "eval 5");
    // The drops were recorded as the queue overflowed, before any load. Clearing now leaves only
    // what the load delivers.
    sim::clear_ops();
    sim::finish_load("vdr-ops-map", "vdr://app/map.html");
    const auto evals = sim::ops_of(OpKind::Eval);
    // Scripts 6 to 69 are exactly 64, still in the order in which they were sent.
    ASSERT_EQ(evals.size(), 64u);
    EXPECT_EQ(evals.front().detail, "6");
    EXPECT_EQ(evals.back().detail, "69");
}

TEST_F(MiniMap, AForeignDocumentRefusesTheMapsEventsAndScripts) {
    sim::set_auto_load(false);
    open(kThumbnail);
    sim::advance(100);
    // The window finishes loading, but with a document that is not the app's own page. What was
    // held must then be refused, not delivered.
    sim::finish_load("vdr-ops-map", "about:blank");
    EXPECT_TRUE(ops_of_kinds({OpKind::Emit, OpKind::Eval}).empty());
    // Each held delivery is recorded as refused: the one event, and the two scripts for status and
    // fade.
    EXPECT_EQ(sim::ops_of(OpKind::EmitRefused).size(), 1u);
    EXPECT_EQ(sim::ops_of(OpKind::EvalRefused).size(), 2u);
}

}  // namespace
