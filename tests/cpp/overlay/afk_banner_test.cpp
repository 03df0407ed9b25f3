// The AFK banner on the simulated desktop: its rectangle on several screens and
// styles, the statuses that hide it, a hide or the exit switch-off winning over
// every pending step of an earlier show, reuse, and a build that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fake_page.hpp"
#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/placement.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// Whether the script switches the page's band on.
bool switches_the_band_on(const std::string& script) {
    return vdr::testing::run_in_fake_page(script, {{"banner", ""}})["banner"] == Json::array({"on"});
}
// Used as a prefix: rfind(kPublishStart, 0) == 0 means that a script begins with it, whatever
// status follows.
const std::string kPublishStart = vdr::testing::publish_script_start(kAfkBannerWindow);

// The style is Json rather than a string so that a case can pass null or a number.
Json status(bool visible, Json style = "banner") {
    return {{"visible", visible}, {"message", "PLAYER IS CURRENTLY AFK"}, {"style", std::move(style)}};
}

// Publishing only queues a show, so the tests below publish, move the simulated clock and then
// read the recorded operations. A hide acts within the publish itself and is checked without
// moving the clock.
struct AfkBanner : vdr::testing::OverlayTest {
    // A failed ASSERT here leaves this helper, not the test that called it; the test is marked as
    // failed but runs on.
    void publish(const Json& s) { ASSERT_TRUE(vdr_afk_banner_publish(app(), s).ok()); }
};

TEST_F(AfkBanner, AVisibleStatusBuildsShowsAndPlacesTheBandAfter40Ms) {
    // 144 DPI is a factor of 1.5: the band's 160 logical pixels become 240, and (1080 - 240) / 2
    // puts its top at 420. The logical width is 1920 / 1.5 = 1280.
    sim::set_screen({0, 0, 1920, 1080}, 144);
    const Json s = status(true);
    publish(s);
    // One millisecond short of the delay, so a window built by the publish itself or too early is
    // caught here.
    sim::advance(39);
    EXPECT_FALSE(exists(kAfkBannerWindow));
    sim::advance(2000);

    const auto build = sim::ops_of(OpKind::Build);
    ASSERT_EQ(build.size(), 1u);
    EXPECT_EQ(build[0].target, "vdr-afk-banner");
    EXPECT_EQ(build[0].detail, "afk-banner.html");
    EXPECT_EQ(build[0].at_ms - t0, 40u);
    // The first placement at once, then the same rectangle at 40, 120, 280 and 600 ms.
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 80, 160, 320, 640}));
    // Native operations name the window by its title, "AFK", while the toolkit's name it by its
    // label, "vdr-afk-banner".
    for (auto& op : sim::ops_of(OpKind::NativePlace)) {
        EXPECT_EQ(op.target, "AFK");
        EXPECT_EQ(op.detail, "0,420 1920x240");
    }
    EXPECT_EQ(ops_of_kinds({OpKind::Emit, OpKind::IgnoreCursor, OpKind::Size, OpKind::AlwaysOnTop, OpKind::Unminimize,
                            OpKind::Show}),
              (std::vector<std::string>{"ignore_cursor vdr-afk-banner true",
                                        "ignore_cursor vdr-afk-banner true", "size vdr-afk-banner [1280.0,160.0]",
                                        "always_on_top vdr-afk-banner true", "unminimize vdr-afk-banner",
                                        "show vdr-afk-banner",
                                        // reaches the page once it has loaded
                                        "emit vdr-afk-banner vdr-afk-banner " + s.dump()}));
    std::vector<std::string> scripts;
    for (auto& op : sim::ops_of(OpKind::Eval))
        if (op.detail.rfind(kPublishStart, 0) == 0 || switches_the_band_on(op.detail)) scripts.push_back(op.detail);
    ASSERT_EQ(scripts.size(), 2u);
    // The order matters: the band comes on after the first of the two kept scripts.
    EXPECT_TRUE(switches_the_band_on(scripts[1]));

    const auto f = fake(kAfkBannerWindow);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, "AFK");
    EXPECT_TRUE(f->visible && f->topmost && f->noactivate);
    EXPECT_EQ(f->rect.y, 420);
    EXPECT_EQ(f->rect.height, 240);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"afk_banner visible=true", "create afk: window built ok"}));
}

TEST_F(AfkBanner, TheRectangleFollowsTheScreenAndTheStyleReadAtEachShow) {
    // "size" is the logical size asked of the toolkit, "place" the native rectangle in pixels. At
    // 120 DPI the factor is 1.25, so 2560 x 1440 gives 2560 / 1.25 = 2048 logical pixels of width,
    // a height of 160 * 1.25 = 200 and a top of (1440 - 200) / 2 = 620. "subtle" covers the screen
    // and matches in any letter case, but not with spaces or extra letters; other values, also
    // null and numbers, give the band.
    struct Case {
        std::int32_t w, h;
        std::uint32_t dpi;
        Json style;
        std::string size, place;
    };
    const Case cases[] = {
        {1920, 1080, 96, "banner", "[1920.0,160.0]", "0,460 1920x160"},
        {1920, 1080, 144, "banner", "[1280.0,160.0]", "0,420 1920x240"},
        {1920, 1080, 144, "subtle", "[1280.0,720.0]", "0,0 1920x1080"},
        {2560, 1440, 120, "banner", "[2048.0,160.0]", "0,620 2560x200"},
        {640, 480, 96, "banner", "[800.0,160.0]", "0,220 800x160"},  // raised to 800 x 600
        {800, 600, 288, "subtle", "[320.0,240.0]", "0,0 800x600"},   // the logical floors
        {800, 600, 288, "banner", "[320.0,160.0]", "0,60 800x480"},
        {1920, 1080, 0, "banner", "[1920.0,160.0]", "0,460 1920x160"},   // no DPI: 1.0
        {1920, 1080, 96, "SUBTLE", "[1920.0,1080.0]", "0,0 1920x1080"},
        {1920, 1080, 96, "Subtle", "[1920.0,1080.0]", "0,0 1920x1080"},
        {1920, 1080, 96, " subtle", "[1920.0,160.0]", "0,460 1920x160"},
        {1920, 1080, 96, "subtle ", "[1920.0,160.0]", "0,460 1920x160"},
        {1920, 1080, 96, "subtles", "[1920.0,160.0]", "0,460 1920x160"},
        {1920, 1080, 96, nullptr, "[1920.0,160.0]", "0,460 1920x160"},
        {1920, 1080, 96, 7, "[1920.0,160.0]", "0,460 1920x160"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.dpi) + " " +
                     c.style.dump());
        // The screen changes while the window from the case before still exists, so a rectangle
        // remembered from the build would fail here.
        sim::set_screen({0, 0, c.w, c.h}, c.dpi);
        // Drops the operations of the case before, or the count of five placements below would
        // include them.
        sim::clear_ops();
        publish(status(true, c.style));
        // Longer than the last placement, 640 ms after the publish, so no step of this case runs
        // into the next.
        sim::advance(1000);
        EXPECT_EQ(last_detail(OpKind::Size), c.size);
        const auto places = sim::ops_of(OpKind::NativePlace);
        ASSERT_EQ(places.size(), 5u);
        for (auto& op : places) EXPECT_EQ(op.detail, c.place);
    }
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 0u);  // one window, reused for every show
}

// Below 48 DPI the factor is floored at one half for the rectangle, while the
// layer scales a logical pixel by dpi / 96: the logical size must grow so the
// window is as large as the rectangle it is placed at.
TEST(AfkBannerPlacement, BelowTheFloorTheWindowIsAsLargeAsItsRectangle) {
    // At 24 DPI, dpi / 96 is 0.25 and the floor raises it to 0.5: the band is 160 * 0.5 = 80 high
    // with its top at (1080 - 80) / 2 = 500. 48 DPI is exactly one half, where both rules agree,
    // and 96 DPI shows the plain case.
    struct Case {
        std::uint32_t dpi;
        const char* style;
        std::string rect;
    };
    const Case cases[] = {
        {24, "banner", "0,500 1920x80"}, {32, "banner", "0,500 1920x80"}, {40, "banner", "0,500 1920x80"},
        {48, "banner", "0,500 1920x80"}, {1, "banner", "0,500 1920x80"},  {96, "banner", "0,460 1920x160"},
        {24, "subtle", "0,0 1920x1080"}, {96, "subtle", "0,0 1920x1080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + c.style);
        const ScreenModel screen = screen_model_from(0, 0, 1920, 1080, c.dpi);
        const AfkBannerPlacement p = afk_banner_placement(c.style, screen);
        EXPECT_EQ(std::to_string(p.rect.x) + "," + std::to_string(p.rect.y) + " " + std::to_string(p.rect.width) +
                      "x" + std::to_string(p.rect.height),
                  c.rect);
        // The logical size scaled back must give the rectangle; rounding takes up the fraction
        // left by dividing by a factor such as 40 / 96.
        EXPECT_EQ(std::lround(p.logical_width * screen.factor), p.rect.width);
        EXPECT_EQ(std::lround(p.logical_height * screen.factor), p.rect.height);
    }
}

TEST(AfkBannerPlacement, APrimaryScreenAwayFromTheOriginCarriesTheBand) {
    // Centring is relative to the screen's own origin: 200 + (1080 - 160) / 2 = 660. Without the
    // offset the band would land on another screen.
    const AfkBannerPlacement p = afk_banner_placement("banner", screen_model_from(1920, 200, 1920, 1080, 96));
    EXPECT_EQ(p.rect.x, 1920);
    EXPECT_EQ(p.rect.y, 660);
    const AfkBannerPlacement subtle = afk_banner_placement("subtle", screen_model_from(1920, 200, 1920, 1080, 96));
    EXPECT_EQ(subtle.rect.x, 1920);
    EXPECT_EQ(subtle.rect.y, 200);
}

TEST_F(AfkBanner, OnlyTheJsonTrueShows) {
    // Near misses of true: the string, the number 1, a missing key, null, and statuses that are no
    // object at all. None is converted, and none makes the publish fail.
    const Json hidden[] = {
        {{"visible", "true"}}, {{"visible", 1}}, {{"visible", false}}, {{"visible", nullptr}},
        Json::object(),        nullptr,          Json(3),              Json::array({true}),
    };
    for (const Json& s : hidden) {
        SCOPED_TRACE(s.dump());
        publish(s);
        sim::advance(1000);
        EXPECT_FALSE(exists(kAfkBannerWindow));  // a hidden status never creates the window
    }
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::Eval).empty());
    // Each hidden status is logged once, although there is no window to hide.
    EXPECT_EQ(log_lines(), std::vector<std::string>(std::size(hidden), "afk_banner visible=false"));

    // Once the window exists, each of them is handed to the page and hides it.
    publish(status(true));
    // Lets the show run through its last placement, so the operations checked in the loop come
    // from the hide alone.
    sim::advance(1000);
    for (const Json& s : hidden) {
        SCOPED_TRACE(s.dump());
        sim::clear_ops();
        publish(s);
        // The clock has not moved since the publish, so the hide is immediate. From the second
        // status on the window is hidden already, and the same steps are still taken.
        EXPECT_EQ(ops_of_kinds({OpKind::Emit, OpKind::NativeHide, OpKind::Hide}),
                  (std::vector<std::string>{"emit vdr-afk-banner vdr-afk-banner " + s.dump(), "native_hide AFK",
                                            "hide vdr-afk-banner"}));
        // One script, the publish of the status; nothing switches the band on.
        ASSERT_EQ(sim::ops_of(OpKind::Eval).size(), 1u);
        EXPECT_EQ(sim::ops_of(OpKind::Eval)[0].detail.rfind(kPublishStart, 0), 0u);
        EXPECT_FALSE(fake(kAfkBannerWindow)->visible);
    }
}

TEST_F(AfkBanner, AHideOrTheExitSwitchOffWinsOverEveryPendingStepOfAnEarlierShow) {
    // The two ways to switch the banner off: a status published from outside, or the call used at
    // exit.
    enum class Off { hidden_status, force_off };
    // The moments lie around the steps of a show: before the build at 40 ms, on it, just after it,
    // and between the placements at 80, 160, 320 and 640 ms. At 639 a single placement is still
    // pending.
    struct Case {
        bool window_first;  // the window exists already (a second AFK period)
        std::uint64_t after;
        Off off;
    };
    std::vector<Case> cases;
    for (bool first : {false, true})
        for (std::uint64_t after : {0u, 20u, 39u, 40u, 41u, 100u, 300u, 639u})
            for (Off off : {Off::hidden_status, Off::force_off}) cases.push_back({first, after, off});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window_first ? "reused " : "new ") + std::to_string(c.after) + " ms " +
                     (c.off == Off::force_off ? "force off" : "hidden status"));
        // The fixture is restarted by hand for each case, so that no window, pending step or clock
        // reading passes from one to the next.
        TearDown();
        SetUp();
        // Leaves a hidden window and a finished show and hide behind, so the show under test must
        // be cancelled by its own hide and not be confused with the earlier one.
        if (c.window_first) {
            publish(status(true));
            sim::advance(1000);
            publish(status(false));
        }
        sim::clear_ops();
        publish(status(true));
        sim::advance(c.after);
        if (c.off == Off::force_off) afk_force_off(app());
        else publish(status(false));
        const std::uint64_t off_at = sim::now();
        // Also outlasts the wait for a window that never appears, which the failed-build test sees
        // end between 9 and 11 seconds.
        sim::advance(12000);
        for (auto& op : sim::ops()) {
            if (op.kind == OpKind::Show || op.kind == OpKind::NativePlace || op.kind == OpKind::Size) {
                // Equality is allowed because a step due in the same millisecond ran before the
                // switch-off: at 40 ms the build and first placement have already happened.
                EXPECT_LE(op.at_ms, off_at) << op.kind;
            }
        }
        // A new window switched off before 40 ms may never have been built, so its absence is
        // accepted.
        if (auto f = fake(kAfkBannerWindow)) {
            EXPECT_FALSE(f->visible);
        }
    }
}

// A show does not cancel an earlier show, only a hide does. The publishes at 0 and 10 ms give two
// tasks, at 40 and 50 ms, whose placements interleave.
TEST_F(AfkBanner, ALaterShowKeepsTheStepsOfAnEarlierOne) {
    publish(status(true));
    sim::advance(10);
    publish(status(true, "subtle"));
    sim::advance(2000);
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 1u);
    EXPECT_EQ(sim::ops_of(OpKind::Show).size(), 2u);
    // Five placements of each show; the second task found the window at once.
    EXPECT_EQ(times_of(OpKind::NativePlace),
              (std::vector<std::uint64_t>{40, 50, 80, 90, 160, 170, 320, 330, 640, 650}));
    // The final placement, at 650 ms, belongs to the second show, so the later style is the one
    // that stays.
    EXPECT_EQ(last_detail(OpKind::NativePlace), "0,0 1920x1080");
    EXPECT_TRUE(fake(kAfkBannerWindow)->visible);
}

TEST_F(AfkBanner, AFailedBuildIsLoggedWaitedForAndTriedAgainByTheNextShow) {
    sim::fail_builds("vdr-afk-banner", true);
    publish(status(true));
    // At 9 seconds the task is still waiting for the window, so the log holds no word of giving up
    // yet; two more seconds take it past the end of the wait.
    sim::advance(9000);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"afk_banner visible=true", "create afk: FAILED"}));
    sim::advance(2000);
    EXPECT_EQ(log_lines().back(), "afk_banner: missing after wait");
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());

    sim::fail_builds("vdr-afk-banner", false);
    // The failure is not remembered: a new show builds again without any reset in between.
    publish(status(true));
    sim::advance(1000);
    EXPECT_TRUE(fake(kAfkBannerWindow) && fake(kAfkBannerWindow)->visible);
    EXPECT_EQ(log_lines().back(), "create afk: window built ok");
}

TEST_F(AfkBanner, TheControlPanelReachesTheCommandAndAlwaysHearsNull) {
    // Null is a status like any other here: it counts as hidden and is answered with success.
    for (const Json& s : {status(true), status(false), Json(nullptr)}) {
        auto call = sim::page_invoke("main", "vdr_afk_banner_publish", {{"status", s}});
        sim::pump();
        ASSERT_TRUE(call->answered);
        EXPECT_TRUE(call->ok);
        EXPECT_EQ(call->value.dump(), "null");
    }
    // Leaving the argument out is not the same as passing null: the call is still answered, but as
    // a failure.
    auto missing = sim::page_invoke("main", "vdr_afk_banner_publish", Json::object());
    sim::pump();
    ASSERT_TRUE(missing->answered);
    EXPECT_FALSE(missing->ok);
}

}  // namespace
