// The tracker overlay on the simulated desktop: its size, opacity and place, the
// forwarded status, the deferred show and the later placements, the hide that
// wins over them, a failed build and the forced open at start.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/temp_env.hpp"
#include "fake_page.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/run_events.hpp"
#include "lib/shell/startup.hpp"
#include "lib/overlay/publishing.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;


// A visible status with the usual text fields. The keys of `extra` are merged last, so they
// replace the defaults or add to them.
Json shown(Json extra = Json::object()) {
    Json s = {{"visible", true}, {"textColor", "white"}, {"textSize", 1.2}};
    s.update(extra);
    return s;
}

struct Tracker : vdr::testing::OverlayTest {
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void publish(const Json& status) { ASSERT_TRUE(vdr_crafting_tracked_publish(app(), status).ok()); }
    // The status as the page received it by event.
    Json forwarded() {
        // Takes the first match, so a test with several publishes clears the record between them.
        // The brace in the prefix keeps out "vdr-crafting-tracked-data", the event that carries
        // the card list; what follows the first space is the payload.
        for (auto& op : sim::ops_of(OpKind::Emit))
            if (op.target == kTrackerWindow.label && op.detail.rfind("vdr-crafting-tracked {", 0) == 0)
                return Json::parse(op.detail.substr(op.detail.find(' ') + 1));
        // Null stands for "nothing was forwarded".
        return nullptr;
    }
};

// The base is 340 x 560 with a margin of 16. Scale 2 is cut to 1.6, so 544 x 896 at x = 1920 - 544
// - 16 = 1360 and y = (1080 - 896) / 2 = 92. At 144 DPI the logical size stays and the physical
// one grows by 1.5, margin included: 1920 - 510 - 24 = 1386.
TEST_F(Tracker, SizeAndPlaceFollowScaleAnchorAndScreen) {
    struct Case {
        const char* what;
        vdr::native::Rect screen;
        std::uint32_t dpi;
        Json extra;
        const char* logical;
        const char* placed;
    };
    // An unusable scale counts as 1, and an anchor that is no text falls back to the right middle,
    // while an empty text gives the top centre: (1920 - 340) / 2 = 790. Blanks and case in an
    // anchor do not matter. The 640 x 480 screen is placed as if it were 800 x 600: 800 - 340 - 16
    // = 444 and 600 - 560 - 16 = 24.
    const Case cases[] = {
        {"scale 0", {0, 0, 1920, 1080}, 96, {{"scale", 0}}, "[340.0,560.0]", "1564,260 340x560"},
        {"scale -1", {0, 0, 1920, 1080}, 96, {{"scale", -1}}, "[340.0,560.0]", "1564,260 340x560"},
        {"scale as text", {0, 0, 1920, 1080}, 96, {{"scale", "x"}}, "[340.0,560.0]", "1564,260 340x560"},
        {"scale 2", {0, 0, 1920, 1080}, 96, {{"scale", 2}}, "[544.0,896.0]", "1360,92 544x896"},
        {"scale 1.5", {0, 0, 1920, 1080}, 96, {{"scale", 1.5}}, "[510.0,840.0]", "1394,120 510x840"},
        {"mixed-case anchor", {0, 0, 1920, 1080}, 96, {{"position", " Right-Middle "}}, "[340.0,560.0]",
         "1564,260 340x560"},
        {"empty anchor", {0, 0, 1920, 1080}, 96, {{"position", ""}}, "[340.0,560.0]", "790,16 340x560"},
        {"anchor not a text", {0, 0, 1920, 1080}, 96, {{"position", 7}}, "[340.0,560.0]", "1564,260 340x560"},
        {"small screen", {0, 0, 640, 480}, 96, {{"position", "lower-right"}}, "[340.0,560.0]", "444,24 340x560"},
        {"144 DPI", {0, 0, 1920, 1080}, 144, {{"position", "right-middle"}}, "[340.0,560.0]", "1386,120 510x840"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::set_screen(c.screen, c.dpi);
        sim::clear_ops();
        publish(shown(c.extra));
        sim::advance(40);
        ASSERT_FALSE(sim::ops_of(OpKind::Size).empty());
        EXPECT_EQ(sim::ops_of(OpKind::Size).back().detail, c.logical);
        ASSERT_FALSE(sim::ops_of(OpKind::NativePlace).empty());
        EXPECT_EQ(sim::ops_of(OpKind::NativePlace).back().detail, c.placed);
        // Lets this show's later placements run out. Left pending, the one due at 80 ms would fall
        // on the next case's first placement, 40 ms after its own publish, and `back()` could read
        // the wrong one.
        sim::advance(1000);
    }
}

// The status passes through with two changes: `cardsJson` is replaced by the stored list whatever
// the caller sent, and `opacity` becomes a floating-point number, 92 when it is absent or not a
// number. Other fields such as `yieldPct` stay as given.
TEST_F(Tracker, TheStatusIsForwardedWithTheCardsAndANumericOpacity) {
    ASSERT_TRUE(vdr_crafting_tracked_set(app(), "[{\"trackId\":\"a\"}]").ok());
    struct Case { Json opacity; double want; };
    const Case cases[] = {{80, 80.0}, {"80", 92.0}, {nullptr, 92.0}, {55.5, 55.5}};
    for (const auto& c : cases) {
        sim::clear_ops();
        Json status = shown({{"cardsJson", "stale"}, {"yieldPct", 55}});
        // A null in the table means that the key is left out, not that a null is sent.
        if (!c.opacity.is_null()) status["opacity"] = c.opacity;
        publish(status);
        sim::advance(40);
        const Json f = forwarded();
        ASSERT_TRUE(f.is_object()) << c.opacity;
        EXPECT_EQ(f.at("opacity"), Json(c.want)) << c.opacity;
        // 80 and 80.0 compare equal as Json, so the type needs a check of its own.
        EXPECT_TRUE(f.at("opacity").is_number_float());
        EXPECT_EQ(f.at("cardsJson"), "[{\"trackId\":\"a\"}]");
        EXPECT_EQ(f.at("yieldPct"), 55);
        sim::advance(1000);
    }
}

// The list is read when the status is published, not 40 ms later when the task sends it: a set in
// between does not change what this publish forwards.
TEST_F(Tracker, TheCardsAreThoseOfThePublishNotOfTheTask) {
    ASSERT_TRUE(vdr_crafting_tracked_set(app(), "[1]").ok());
    publish(shown());
    ASSERT_TRUE(vdr_crafting_tracked_set(app(), "[2]").ok());
    sim::advance(40);
    EXPECT_EQ(forwarded().at("cardsJson"), "[1]");
}

TEST_F(Tracker, AVisiblePublishBuildsTheWindowAt40MsThenHandsOverPlacesAndPlacesAgain) {
    publish(shown());
    // The flag is already up when the publish returns, ahead of the deferred task, so a hide that
    // comes before the window exists has something to take back.
    EXPECT_TRUE(CRAFTING_TRACKED_VISIBLE.load());
    sim::advance(39);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    sim::advance(1000);
    EXPECT_EQ(times_of(OpKind::Build), (std::vector<std::uint64_t>{40}));
    EXPECT_EQ(sim::ops_of(OpKind::Build)[0].target, "vdr-ops-crafting-tracked");
    EXPECT_EQ(sim::ops_of(OpKind::Build)[0].detail, "crafting-tracked.html");
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 80, 160, 320}));
    for (auto& op : sim::ops_of(OpKind::NativePlace)) EXPECT_EQ(op.target, "Crafting Tracked");

    // The order of the hand-over: the window steps and the mouse; the event, the
    // publish script and the shell reach the page once it has loaded, in the
    // order they were sent; the native steps between them aside.
    std::vector<std::string> steps;
    // Keeps what happened in the very millisecond of the first task. The placements at 80, 160 and
    // 320 ms are left out by their time, the native steps by their name.
    for (auto& op : sim::ops())
        if (op.at_ms - t0 == 40 && !sim::op_kind_name(op.kind).starts_with("native_"))
            steps.push_back(sim::op_kind_name(op.kind) + " " + op.detail);
    const std::vector<std::string> want = {
        "build crafting-tracked.html",
        // No clicks until its page says what it draws.
        "shape bounding whole input []",
        "ignore_cursor false",
        "size [340.0,560.0]",
        "always_on_top true",
        "unminimize",
        "show",
        "ignore_cursor false",
        "page_load vdr://app/crafting-tracked.html",
        "emit vdr-crafting-tracked {\"cardsJson\":\"[]\",\"opacity\":92.0,",
        "eval " + vdr::testing::publish_script_start(kTrackerWindow),
        "eval ",
    };
    // Guards the indexing below. Steps after the expected ones are allowed.
    ASSERT_GE(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(steps[i].rfind(want[i], 0), 0u) << i << ": " << steps[i];
    // The last script displays the page's frame and switches it on.
    const Json frame = vdr::testing::run_in_fake_page(steps[want.size() - 1].substr(5), {{"shell", ""}});
    EXPECT_EQ(frame["shell"], Json::array({"on"}));
    EXPECT_EQ(frame["shellDisplay"], "flex");

    const auto f = fake(kTrackerWindow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, "Crafting Tracked");
    EXPECT_TRUE(f->visible && f->topmost && f->noactivate);
    EXPECT_EQ(f->rect.x, 1564);
    EXPECT_EQ(f->rect.y, 260);
    const auto lines = log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "create crafting tracked: window built ok"), lines.end());

    // The page's load replays the stored status.
    sim::clear_ops();
    // Simulates a further load of the page, such as a reload. With the record just cleared, the
    // one script seen must be the replay.
    sim::finish_load(std::string(kTrackerWindow.label), "vdr://app/crafting-tracked.html");
    ASSERT_EQ(sim::ops_of(OpKind::Eval).size(), 1u);
    EXPECT_EQ(sim::ops_of(OpKind::Eval)[0].detail, replay_script(kTrackerWindow.last, kTrackerWindow.apply));
}

// As with the toast, anything but the boolean true under `visible` hides, an array included.
// Unlike the toast, the tracker's page is sent nothing on a hide; the window is hidden, set to let
// clicks through and kept for the next show.
TEST_F(Tracker, AHidePublishHidesTheWindowLetsClicksThroughAndSendsNothing) {
    publish(shown());
    sim::advance(1000);
    sim::clear_ops();
    for (const Json& hidden : {Json{{"visible", false}}, Json{{"visible", "true"}}, Json{{"visible", 1}},
                               Json::object(), Json::array({true})}) {
        // Raised again before each publish, so that each hidden form has to lower the flag by
        // itself rather than profit from the one before.
        CRAFTING_TRACKED_VISIBLE.store(true);
        publish(hidden);
        EXPECT_FALSE(CRAFTING_TRACKED_VISIBLE.load()) << hidden;
    }
    sim::advance(1000);
    // The first three entries come from the first hide and fix its order: native hide by title,
    // hide by label, then the mouse.
    const auto hiding = ops_of_kinds({OpKind::NativeHide, OpKind::Hide, OpKind::IgnoreCursor});
    EXPECT_EQ(hiding.at(0), "native_hide Crafting Tracked");
    EXPECT_EQ(hiding.at(1), "hide vdr-ops-crafting-tracked");
    EXPECT_EQ(hiding.at(2), "ignore_cursor vdr-ops-crafting-tracked true");
    EXPECT_TRUE(sim::ops_of(OpKind::Close).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::Eval).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::NativePlace).empty());
    EXPECT_FALSE(fake(kTrackerWindow)->visible);

    // The next visible publish shows the same window again.
    publish(shown());
    sim::advance(1000);
    // The record still covers the hides and this show, so an empty list means that the window was
    // reused and not built anew.
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    EXPECT_TRUE(fake(kTrackerWindow)->visible);
}

// The steps are due at 40, 80, 160 and 320 ms, and a hide drops those still ahead. At 20 ms
// nothing has run, so there is no window; at 60 ms one placement is done; at 200 ms three are.
TEST_F(Tracker, AHideAfterAShowWinsOverItsPendingSteps) {
    struct Case { const char* what; std::uint64_t hide_at; std::uint64_t places; bool built; };
    const Case cases[] = {
        {"within the 40 ms", 20, 0, false},
        {"between the first two placements", 60, 1, true},
        {"before the last placement", 200, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_overlay_state();
        // Each case starts without a window, or the build count would be 0 after the first built
        // one. The pump lets the close take effect before the record is emptied.
        if (auto w = vdr::platform::get_window(app(), kTrackerWindow.label)) vdr::platform::window_close(*w);
        sim::pump();
        sim::clear_ops();
        publish(shown());
        sim::advance(c.hide_at);
        publish(Json{{"visible", false}});
        sim::advance(2000);
        EXPECT_EQ(sim::ops_of(OpKind::NativePlace).size(), c.places);
        EXPECT_EQ(sim::ops_of(OpKind::Build).size(), c.built ? 1u : 0u);
        // In the first case no window exists, so there is nothing whose visibility could be asked.
        if (c.built) {
            EXPECT_FALSE(fake(kTrackerWindow)->visible);
        }
    }
}

// A later show does not cancel an earlier one, as a hide does. The first places at 40, 80, 160 and
// 320 ms, the second 10 ms after each of these, so the newer position comes last and stays: y =
// 1080 - 560 - 16 = 504.
TEST_F(Tracker, ALaterShowKeepsTheEarlierShowsSteps) {
    publish(shown({{"position", "top-left"}}));
    sim::advance(10);
    publish(shown({{"position", "lower-left"}}));
    sim::advance(1000);
    std::vector<std::string> places;
    for (auto& op : sim::ops_of(OpKind::NativePlace)) places.push_back(op.detail);
    EXPECT_EQ(std::count(places.begin(), places.end(), "16,16 340x560"), 4);
    EXPECT_EQ(std::count(places.begin(), places.end(), "16,504 340x560"), 4);
    EXPECT_EQ(places.back(), "16,504 340x560");
}

TEST_F(Tracker, TheLayoutSlotIsStoredClampedAndPlacesTheTracker) {
    LAYOUT_ACTIVE.store(true);
    // Even a hidden publish stores its slot. The shares are clamped on the way in, 95 to 92 and -3
    // to 0.
    publish(Json{{"visible", false}, {"layout", {{"xPct", 95}, {"yPct", -3}}}});
    EXPECT_EQ(LayoutRecord.read({}).at("tracker"), (LayoutSlot{92, 0}));
    // This status carries no layout of its own, so the stored slot decides, and it goes before the
    // anchor.
    publish(shown({{"position", "top-left"}}));
    sim::advance(40);
    // 92 % of 1920 is past the right edge for 340 pixels: kept on screen.
    EXPECT_EQ(sim::ops_of(OpKind::NativePlace).at(0).detail, "1580,0 340x560");
}

// The build fails at 40 ms and the task then waits for a window. At 9,940 ms it is still waiting,
// by 10,140 ms it has given up, and the 20 seconds after that add no line: there is neither a
// retry nor a second message.
TEST_F(Tracker, AFailedBuildLogsOnceAndGivesUpAfterTheWait) {
    sim::fail_builds(std::string(kTrackerWindow.label), true);
    publish(shown());
    sim::advance(40);
    auto lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "create crafting tracked: FAILED"), 1);
    sim::advance(9900);
    lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crafting_tracked_publish: missing after wait"), 0);
    sim::advance(200);
    lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crafting_tracked_publish: missing after wait"), 1);
    sim::advance(20000);
    EXPECT_EQ(log_lines(), lines);
    EXPECT_TRUE(sim::ops_of(OpKind::NativePlace).empty());
}

// The range is 0.7 to 1.6. Infinity is not clamped to the upper end but treated like NaN, zero and
// negative values, which all give 1.
TEST(TrackerScale, FiniteFactorsAboveZeroAreClampedAndTheRestGiveOne) {
    struct Case { double in; double out; };
    const Case cases[] = {{1.0, 1.0}, {2.0, 1.6}, {0.5, 0.7}, {1.3, 1.3}, {0.0, 1.0}, {-1.0, 1.0},
                          {std::nan(""), 1.0}, {INFINITY, 1.0}, {-INFINITY, 1.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(tracker_scale(c.in), c.out) << c.in;
}

// The switch at start opens the tracker 4.5 s after setup at the lower right.
TEST(TrackerForcedOpen, TheStartSwitchPublishesTheTrackerAfter4500Ms) {
    // No fixture here: the test starts the application with its real setup, command dispatch and
    // run events. It therefore brings its own folders and clears the shared overlay state before
    // and after. The switch is in the environment before anything starts.
    vdr::testing::TempFolders dirs;
    vdr::testing::ScopedEnv on("VDR_FORCE_CRAFTING", "1");
    reset_overlay_state();
    vdr::platform::AppBuilder b;
    b.command_handler = vdr::shell::invoke_dispatch;
    b.setup = vdr::shell::setup_app;
    sim::start(std::move(b), vdr::shell::build_generated_context());
    ASSERT_TRUE(sim::ready(vdr::shell::handle_run_event).ok());
    const auto t0 = sim::now();
    // The tracker is published at 4,500 ms and built by the usual task 40 ms later, so at 4,539 ms
    // there must be no window yet.
    sim::advance(4539);
    EXPECT_FALSE(vdr::platform::get_window(sim::app(), kTrackerWindow.label));
    sim::advance(1000);
    auto builds = sim::ops_of(OpKind::Build);
    // Other windows are built in this run too, so the tracker's build is picked by label, and its
    // placement below by title.
    auto it = std::find_if(builds.begin(), builds.end(), [](auto& op) { return op.target == kTrackerWindow.label; });
    ASSERT_NE(it, builds.end());
    EXPECT_EQ(it->at_ms - t0, 4540u);
    // The recipe window opens at the same moment; the tracker's own placement.
    auto places = sim::ops_of(OpKind::NativePlace);
    auto place = std::find_if(places.begin(), places.end(), [](auto& op) { return op.target == kTrackerWindow.title; });
    ASSERT_NE(place, places.end());
    // The lower right corner at 96 DPI on a 1920 x 1080 screen: 1920 - 340 - 16 = 1564 and 1080 -
    // 560 - 16 = 504.
    EXPECT_EQ(place->detail, "1564,504 340x560");
    sim::stop();
    reset_overlay_state();
}

}  // namespace
