// The Ops HUD's life on the simulated desktop: the deferred build, reuse, the
// timed re-placements and page re-checks, teardown, the force latch, a failed
// build and a concurrent builder.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/hud/test_hooks.hpp"
#include "lib/overlay/minimap/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/publishing.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// The forced form of the ready script, sent by the build, the hand-over and the timed re-checks. A
// finished page load sends the unforced form, so filtering Eval operations by this text counts the
// re-checks alone.
const std::string kForcedReady = hud_ready_script(true);
const std::string kHudPublishStart = vdr::testing::publish_script_start(kOpsHudWindow);

// Keys in `extra` replace the same top-level keys of the base status and new ones are added:
// shown({{"opacity", 50}}) carries 50 instead of 92 and keeps the rest.
Json shown(Json extra = Json::object()) {
    Json s = {{"visible", true}, {"position", "right-middle"}, {"interactive", true}, {"opacity", 92},
              {"modules", {{"hangar", true}}}};
    s.update(extra);
    return s;
}

struct HudLifecycle : vdr::testing::OverlayTest {
    // A failed assertion in here ends this helper alone: the test is marked as failed but goes on
    // with its next line.
    void publish(const Json& status) { ASSERT_TRUE(vdr_overlay_publish(app(), status).ok()); }
};

// The later steps count from the build at 40 ms, not from the publish: placements 80 and 240 ms
// after it fall at 120 and 280, re-checks 500, 1500 and 3000 ms after it at 540, 1540 and 3040,
// and re-applies 100, 350 and 900 ms after it at 140, 390 and 940.
TEST_F(HudLifecycle, TheFirstPublishBuildsOneWindowAt40MsThenPlacesAndRechecksItOnSchedule) {
    // The quote, the backslash and the line break must survive the trip to the page, which is why
    // the emitted payload is compared with the whole dump further down.
    const Json status = shown({{"mox", {{"note", "a \"quoted\" \\ line\nbreak"}}}});
    publish(status);
    EXPECT_TRUE(HUD_VISIBLE.load());
    // Stopping one millisecond short of the build proves that the publish itself creates no
    // window. The next step ends at 3539 ms, past the last re-check at 3040.
    sim::advance(39);
    EXPECT_FALSE(exists(kOpsHudWindow));
    sim::advance(3500);

    EXPECT_EQ(times_of(OpKind::Build), (std::vector<std::uint64_t>{40}));
    const auto build = sim::ops_of(OpKind::Build);
    EXPECT_EQ(build[0].target, "vdr-ops-hud");
    EXPECT_EQ(build[0].detail, "ops-hud.html");
    // The immediate placement, then the two delayed ones of that show.
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 120, 280}));
    // On the 1920 x 1080 screen a 600 x 740 HUD at right-middle, 16 pixels from the edge, starts
    // at x = 1920 - 600 - 16 = 1304 and y = (1080 - 740) / 2 = 170.
    for (auto& op : sim::ops_of(OpKind::NativePlace)) {
        EXPECT_EQ(op.target, "Ops HUD");
        EXPECT_EQ(op.detail, "1304,170 600x740");
    }
    // Page re-checks: once by the build and once by the hand-over, then the refresh
    // threads that both started, at 0.5, 1.5 and 3 s.
    EXPECT_EQ(times_of(OpKind::Eval, kForcedReady),
              (std::vector<std::uint64_t>{40, 40, 540, 540, 1540, 1540, 3040, 3040}));
    // The delayed re-applies show the window again at 100, 350 and 900 ms.
    const auto shows = times_of(OpKind::Show);
    // Other steps show the window too, so the three moments are looked up in the list instead of
    // comparing the whole list.
    for (std::uint64_t at : {140u, 390u, 940u})
        EXPECT_NE(std::find(shows.begin(), shows.end(), at), shows.end()) << at;
    // The status reached the page by event and by script, unchanged.
    auto emits = ops_of_kinds({OpKind::Emit});
    ASSERT_FALSE(emits.empty());
    EXPECT_EQ(emits[0], "emit vdr-ops-hud vdr-ops-hud " + status.dump());
    EXPECT_EQ(times_of(OpKind::Eval, kHudPublishStart).size(), 1u);

    const auto fake = sim::fake_window(vdr::platform::window_native_handle({&app(), "vdr-ops-hud"}).value());
    EXPECT_TRUE(fake->visible && fake->topmost && fake->noactivate);
    EXPECT_EQ(fake->rect.x, 1304);
    EXPECT_EQ(fake->rect.width, 600);
    EXPECT_FALSE(HUD_CREATE_IN_FLIGHT.load());
    EXPECT_TRUE(HUD_INTERACTIVE.load());

    const auto lines = log_lines();
    const std::vector<std::string> expected = {
        "publish visible=true force_latch=false",
        "create: App ops-hud.html https_scheme=false want=true",
        "create: window built ok",
    };
    // This has to stop the test on failure, because begin() + 3 on a shorter log would run past
    // its end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    EXPECT_GT(log_count("ops hud page load finished url=vdr://app/ops-hud.html"), 0u);
    EXPECT_GT(log_count("force_content url=vdr://app/ops-hud.html"), 0u);
}

TEST_F(HudLifecycle, TheWindowIsBuiltWithTheOverlayOptions) {
    // 144 dpi is a scale of 144 / 96 = 1.5, so 600 x 740 becomes 900 x 1110, taller than the
    // screen, and the 16 pixel margin becomes 24: x = 1920 - 900 - 24 = 996.
    vdr::sim::set_screen({0, 0, 1920, 1080}, 144);
    // With automatic loading off no page load finishes here, so the page-load handler has no part
    // in the sizes checked below.
    sim::set_auto_load(false);
    publish(shown());
    sim::advance(40);
    const auto fake = sim::fake_window(vdr::platform::window_native_handle({&app(), "vdr-ops-hud"}).value());
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->title, "Ops HUD");
    // Built at the physical rectangle, cut to the screen's 1080 rows: 900 x 1080 at (996, 0).
    EXPECT_EQ(fake->rect.x, 996);
    EXPECT_EQ(fake->rect.y, 0);
    EXPECT_EQ(fake->rect.width, 900);
    EXPECT_EQ(fake->rect.height, 1080);
    // The size request is in logical pixels, so the cut height is scaled back: 900 / 1.5 = 600 and
    // 1080 / 1.5 = 720.
    EXPECT_EQ(sim::ops_of(OpKind::Size).at(0).detail, "[600.0,720.0]");
}

TEST_F(HudLifecycle, ASecondPublishReusesTheWindowAndStartsNoTimers) {
    publish(shown());
    // Lets the last timer of the first show, at 3040 ms, run out, so that whatever is recorded
    // after clear_ops belongs to the second publish.
    sim::advance(4000);
    sim::clear_ops();
    const auto before = log_lines().size();
    // Opacity has no part in the rectangle, so the status must reach the page without a new
    // placement.
    publish(shown({{"opacity", 50}}));
    sim::advance(4000);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::NativePlace).empty());  // same rectangle
    EXPECT_EQ(times_of(OpKind::Eval, kForcedReady).size(), 0u);
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}),
              (std::vector<std::string>{"emit vdr-ops-hud vdr-ops-hud " + shown({{"opacity", 50}}).dump()}));
    // One show comes from the update itself. The re-applies at 100, 350 and 900 ms would add three
    // more if a reused window started them again.
    EXPECT_EQ(sim::ops_of(OpKind::Show).size(), 1u);
    auto lines = log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()),
              (std::vector<std::string>{"publish visible=true force_latch=false", "create: reuse existing ops hud"}));
}

TEST_F(HudLifecycle, AMovedHudIsPlacedAgainWithItsDelayedPlacements) {
    publish(shown());
    sim::advance(4000);
    sim::clear_ops();
    // times_of counts from t0, so resetting it makes the expected times relative to the second
    // publish. An update of an existing window is deferred by the same 40 ms as a build.
    t0 = sim::now();
    // Scale 2 is held to 1.6. The resulting height fills the screen, so the 16 pixel margin stays
    // on the left edge but y has to be 0.
    publish(shown({{"position", "top-left"}, {"scale", 2}}));
    sim::advance(1000);
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 120, 280}));
    // 1.6 times 600 x 740, the height cut to the screen's 1080 rows.
    EXPECT_EQ(sim::ops_of(OpKind::NativePlace).at(0).detail, "16,0 960x1080");
    EXPECT_EQ(sim::ops_of(OpKind::Size).at(0).detail, "[960.0,1080.0]");
}

TEST_F(HudLifecycle, AHideTearsTheWindowDownAndHidesAnUnwantedMap) {
    // The map is built straight through the platform and not opened by its command, so it exists
    // while MAP_VISIBLE still says that nobody wants it.
    vdr::platform::WindowOptions map;
    map.label = "vdr-ops-map";
    map.page = "map.html";
    map.title = "Ops Map";
    ASSERT_TRUE(vdr::platform::build_window(app(), map).ok());
    publish(shown());
    sim::advance(4000);
    sim::clear_ops();
    publish(Json{{"visible", "true"}});  // only JSON true is visible
    EXPECT_FALSE(HUD_VISIBLE.load());
    // No time is advanced between the publish and this check: the teardown happens inside the
    // call, whereas a show waits 40 ms.
    EXPECT_FALSE(exists(kOpsHudWindow));
    // A remembered rectangle would make the next show take the HUD for already placed. It has to
    // go together with the window it described.
    EXPECT_FALSE(LastHudRect.read(std::nullopt).has_value());
    // The order counts: each window is hidden natively before the platform hide, and the HUD is
    // closed after both. The map is not closed but left hidden and click-through.
    EXPECT_EQ(ops_of_kinds({OpKind::NativeHide, OpKind::Hide, OpKind::Close, OpKind::IgnoreCursor}),
              (std::vector<std::string>{"native_hide Ops HUD", "hide vdr-ops-hud", "close vdr-ops-hud",
                                        "native_hide Ops Map", "hide vdr-ops-map",
                                        "ignore_cursor vdr-ops-map true"}));
    EXPECT_EQ(log_lines().back(), "publish visible=false force_latch=false");

    // The next visible publish builds a new window and places it although the
    // rectangle is the one applied before.
    sim::clear_ops();
    publish(shown());
    sim::advance(100);
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 1u);
    EXPECT_FALSE(sim::ops_of(OpKind::NativePlace).empty());

    // A wanted map is left alone.
    MAP_VISIBLE.store(true);
    sim::clear_ops();
    // A status without `visible` is a hide as well, like the text "true" above.
    publish(Json::object());
    // Platform operations name their window by label and native ones by title, so both names have
    // to be looked for.
    for (auto& op : sim::ops()) EXPECT_NE(op.target, "vdr-ops-map") << op.kind;
    for (auto& op : sim::ops()) EXPECT_NE(op.target, "Ops Map") << op.kind;
}

TEST_F(HudLifecycle, AHideWithoutAWindowStillSweepsTheHudTitleAndReturnsAtOnce) {
    // The stray window has the HUD's title but no label the platform knows, so it can be hidden
    // through the native search by title and not through a window lookup.
    const auto stray = sim::add_foreign_window([] {
        sim::FakeWindow f;
        f.title = "Ops HUD";
        f.pid = vdr::native::current_process_id();
        f.visible = true;
        return f;
    }());
    const auto before = sim::now();
    publish(Json{{"visible", false}});
    // An unchanged simulated clock shows that the hide waited for nothing, although there was no
    // HUD to tear down.
    EXPECT_EQ(sim::now(), before);
    EXPECT_FALSE(sim::fake_window(stray)->visible);
}

TEST_F(HudLifecycle, AHideSoonAfterAShowWins) {
    publish(shown());
    // At 20 ms the build due at 40 is still pending. The hide must cancel it, or the window would
    // appear after the user had switched it off.
    sim::advance(20);
    publish(Json{{"visible", false}});
    sim::advance(5000);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    EXPECT_FALSE(exists(kOpsHudWindow));

    // A hide after the build also voids the show's delayed placements and checks.
    sim::clear_ops();
    t0 = sim::now();
    publish(shown());
    // At 50 ms the window is built and placed once, while the placements at 120 and 280 and the
    // re-checks from 540 on are still waiting.
    sim::advance(50);
    publish(Json{{"visible", false}});
    sim::advance(5000);
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40}));
    EXPECT_EQ(times_of(OpKind::Eval, kForcedReady), (std::vector<std::uint64_t>{40, 40}));
    EXPECT_FALSE(exists(kOpsHudWindow));
}

TEST_F(HudLifecycle, ASecondShowKeepsEveryScheduledStepOfTheFirst) {
    publish(shown());
    // 60 ms lies between the build at 40 and the first delayed placement at 120. The second
    // publish must neither void the waiting steps, as a hide does, nor restart them from its own
    // time.
    sim::advance(60);
    publish(shown({{"opacity", 50}}));
    sim::advance(5000);
    EXPECT_EQ(times_of(OpKind::Build), (std::vector<std::uint64_t>{40}));
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 120, 280}));
    EXPECT_EQ(times_of(OpKind::Eval, kForcedReady),
              (std::vector<std::uint64_t>{40, 40, 540, 540, 1540, 1540, 3040, 3040}));
    const auto shows = times_of(OpKind::Show);
    for (std::uint64_t at : {140u, 390u, 940u})
        EXPECT_NE(std::find(shows.begin(), shows.end(), at), shows.end()) << at;
    // Each publish sends its own status once, even though they share one window and one schedule.
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}).size(), 2u);
}

TEST_F(HudLifecycle, TheHudRectangleIsRememberedOnlyWhenTheNativePlacementPlacedIt) {
    // A HUD whose native window cannot be found by its title is not placed.
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-hud";
    o.page = "ops-hud.html";
    o.title = "not the HUD title";
    ASSERT_TRUE(vdr::platform::build_window(app(), o).ok());
    // The placement is called directly here, past the publish that would have marked the HUD as
    // wanted, so the flag is set by hand.
    HUD_VISIBLE.store(true);
    const vdr::platform::Window hud{&app(), "vdr-ops-hud"};
    show_hud_shell_and_place(hud, "top-left", false, 1.0);
    EXPECT_FALSE(LastHudRect.read(std::nullopt).has_value());
    // So the next show with the same rectangle resizes and tries again.
    sim::clear_ops();
    // Had the first attempt been remembered, this call with equal arguments would find nothing to
    // change and the HUD would stay misplaced.
    show_hud_shell_and_place(hud, "top-left", false, 1.0);
    EXPECT_EQ(sim::ops_of(OpKind::Size).size(), 1u);
}

TEST_F(HudLifecycle, TheForceLatchRefusesHides) {
    HUD_FORCE_LATCH.store(true);
    // The latch stops hides and nothing else: this show is built and placed as usual.
    publish(shown());
    sim::advance(4000);
    sim::clear_ops();
    publish(Json{{"visible", false}});
    sim::advance(1000);
    EXPECT_TRUE(HUD_VISIBLE.load());
    EXPECT_TRUE(exists(kOpsHudWindow));
    // Not even the native sweep by title may run, since it would hide the HUD the latch keeps up.
    EXPECT_TRUE(sim::ops().empty());
    auto lines = log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"publish visible=false force_latch=true",
                                        "publish: ignore hide while force latch is on"}));
}

TEST_F(HudLifecycle, AFailedBuildIsLoggedAndClearsTheInFlightFlag) {
    sim::fail_builds("vdr-ops-hud", true);
    publish(shown());
    sim::advance(40);
    EXPECT_FALSE(HUD_CREATE_IN_FLIGHT.load());
    EXPECT_FALSE(exists(kOpsHudWindow));
    EXPECT_EQ(log_lines().back(), "create: build_window FAILED");
    // The hand-over then looks 100 times, 100 ms apart, on timers: the main thread
    // keeps running other tasks meanwhile.
    bool ran = false;
    // The task captures a local by reference, which holds because it runs during the advance
    // below, while the test is still in scope.
    ASSERT_TRUE(vdr::platform::post_to_main_thread(app(), [&](App&) { ran = true; }));
    // The wait starts with the failed build at 40 ms and lasts 100 x 100 = 10000 ms. One
    // millisecond before its end nothing more is logged, and the last one brings the give-up line.
    sim::advance(100 * 100 - 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(log_lines().back(), "create: build_window FAILED");
    sim::advance(1);
    EXPECT_EQ(log_lines().back(), "show: ops_hud_missing after wait");
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());

    sim::fail_builds("vdr-ops-hud", false);
    // A flag left set by the failure would make this publish wait for a builder that does not
    // exist instead of building.
    publish(shown());
    sim::advance(100);
    EXPECT_TRUE(exists(kOpsHudWindow));
}

TEST_F(HudLifecycle, ALoserOfTheBuildClaimWaitsForTheOtherBuilder) {
    // The hook runs just before the claim and plays the other builder: it takes the flag and
    // creates the window, so the publish under test loses the claim but finds a finished HUD.
    test_hooks::before_hud_build_claim = [] {
        HUD_CREATE_IN_FLIGHT.store(true);
        vdr::platform::WindowOptions o;
        o.label = "vdr-ops-hud";
        o.page = "ops-hud.html";
        o.title = "Ops HUD";
        o.inner_size = std::array<double, 2>{600, 740};
        ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    };
    publish(shown());
    sim::advance(200);
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 1u);  // the other builder's only
    EXPECT_GT(log_count("create: already creating \u2014 waiting"), 0u);
    EXPECT_GT(log_count("create: in-flight create finished"), 0u);
    EXPECT_EQ(log_count("create: window built ok"), 0u);
    EXPECT_TRUE(HUD_CREATE_IN_FLIGHT.load());  // the other builder's to clear
    // The loser places the window on the usual schedule. The third placement, at 280 ms, lies
    // beyond the 200 ms advanced here.
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 120}));
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}).size(), 1u);
}

TEST_F(HudLifecycle, ALoserWhoseBuilderNeverFinishesGivesUpAfterBothWaits) {
    test_hooks::before_hud_build_claim = [] { HUD_CREATE_IN_FLIGHT.store(true); };
    publish(shown());
    // Two waits of 100 x 100 ms follow each other, one for the other builder and one for the
    // window at the hand-over: 40 + 20000 = 20040 ms, less one.
    sim::advance(40 + 2 * 100 * 100 - 1);
    EXPECT_EQ(log_lines().back(), "create: wait for in-flight create TIMED OUT");
    sim::advance(1);
    auto lines = log_lines();
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"create: already creating \u2014 waiting",
                                        "create: wait for in-flight create TIMED OUT",
                                        "show: ops_hud_missing after wait"}));
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
}

TEST_F(HudLifecycle, TheStatusSetsLockPlacementAndScale) {
    struct Case { Json extra; bool click_through; const char* anchor; double scale; bool compact; };
    // Values of the wrong type fall back to the defaults instead of being converted: the text
    // "false" stays interactive, the number 3 gives right-middle and the text "1.2" gives scale 1.
    // An empty position is a text, though, and gives top-center. Numeric scales are held to
    // 0.7..1.6.
    const Case cases[] = {
        {{{"interactive", false}}, true, "right-middle", 1.0, false},
        {{{"interactive", "false"}}, false, "right-middle", 1.0, false},
        {{{"position", 3}}, false, "right-middle", 1.0, false},
        {{{"position", ""}}, false, "top-center", 1.0, false},
        {{{"scale", 0.1}}, false, "right-middle", 0.7, false},
        {{{"scale", "1.2"}}, false, "right-middle", 1.0, false},
        {{{"compact", "yes"}, {"scale", 2}}, false, "right-middle", 1.6, false},
        {{{"compact", true}}, false, "right-middle", 1.0, true},
    };
    for (const auto& c : cases) {
        Json status = shown(c.extra);
        // The base status sets `interactive` to true. Removing it in the other cases shows that an
        // absent key also means interactive.
        if (!c.extra.contains("interactive")) status.erase("interactive");
        sim::clear_ops();
        // Called directly, without the publish and its 40 ms delay, so the results can be read at
        // once. Later rounds reuse the window of the first.
        open_or_update_ops_hud(app(), status);
        EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}).back(),
                  std::string("ignore_cursor vdr-ops-hud ") + (c.click_through ? "true" : "false"))
            << c.extra.dump();
        EXPECT_EQ(HUD_INTERACTIVE.load(), !c.click_through);
        const HudPlacementValue p = HudPlacement.read({});
        EXPECT_EQ(p.anchor, c.anchor) << c.extra.dump();
        EXPECT_EQ(p.scale, c.scale) << c.extra.dump();
        EXPECT_EQ(p.compact, c.compact) << c.extra.dump();
    }
}

TEST_F(HudLifecycle, TeardownEndsTextInputSoARebuiltHudIsPlacedAgain) {
    publish(shown());
    sim::advance(4000);
    // Text input holds native placement back. If the flag outlived the window, the rebuilt HUD
    // would never get its three placements.
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    EXPECT_TRUE(HUD_TEXT_INPUT.load());
    publish(Json{{"visible", false}});
    EXPECT_FALSE(HUD_TEXT_INPUT.load());
    sim::clear_ops();
    t0 = sim::now();
    publish(shown());
    sim::advance(1000);
    EXPECT_EQ(times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 120, 280}));
}

TEST_F(HudLifecycle, AMoveDuringTextInputIsAppliedOnceTheInputEnds) {
    publish(shown());
    sim::advance(4000);
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    sim::clear_ops();
    publish(shown({{"position", "top-left"}}));
    sim::advance(1000);
    EXPECT_TRUE(sim::ops_of(OpKind::NativePlace).empty());
    // The resize still goes through during text input; it is the native placement alone that is
    // held back.
    EXPECT_EQ(sim::ops_of(OpKind::Size).size(), 1u);
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), false).ok());
    // Cleared after the input has ended, so the placement found below comes from the repeated
    // publish. The same status is enough, because the held-back rectangle was not remembered as
    // placed.
    sim::clear_ops();
    publish(shown({{"position", "top-left"}}));
    sim::advance(1000);
    auto placed = sim::ops_of(OpKind::NativePlace);
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed[0].detail, "16,16 600x740");
}

}  // namespace
