// The trading-alert toast on the simulated desktop: its rectangle on several
// screens, the deferred build and placements, the hidden path and the hide that
// follows a show.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/overlay/publishing.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct MoxToast : vdr::testing::OverlayTest {
    // The ASSERT inside this helper returns only from the helper, so a failed publish is reported
    // but the calling test runs on.
    void publish(const Json& status) { ASSERT_TRUE(vdr_mox_toast_publish(sim::app(), status).ok()); }
    // Gives the toast's own operations of one kind as milliseconds since t0. Operations on the
    // layer's window carry its label, the native ones its title (as in "native_hide MOX"), so
    // either counts as the toast's.
    std::vector<std::uint64_t> toast_times_of(OpKind kind) {
        std::vector<std::uint64_t> out;
        for (auto& op : sim::ops_of(kind))
            if (op.target == kMoxToastWindow.label || op.target == kMoxToastWindow.title) out.push_back(op.at_ms - t0);
        return out;
    }
};

struct ToastScreen {
    std::int32_t width;
    std::uint32_t dpi;
    std::string rect;  // as the native placement records it
};

// The rectangle is 420 x 120 with a margin of 16, each multiplied by DPI / 96. At 120 DPI the
// factor is 1.25: 525 x 150, margin 20, so x = 1920 - 525 - 20 = 1375. A screen 640 wide gives x =
// 800 - 420 - 16 = 364, and 800 at 192 DPI would give 800 - 840 - 32 = -72, which is raised to the
// margin of 32.
TEST_F(MoxToast, SitsAtTheTopRightCornerOfEveryScreen) {
    const ToastScreen cases[] = {
        {1920, 96, "1484,16 420x120"}, {1920, 120, "1375,20 525x150"}, {1920, 144, "1266,24 630x180"},
        {1920, 108, "1429,18 473x135"},  // 472.5 rounds up
        {800, 96, "364,16 420x120"},     {640, 96, "364,16 420x120"},  // narrower counts as 800
        {800, 192, "32,32 840x240"},     // wider than the screen: x stays at the margin
        {1920, 24, "1702,8 210x60"},     // the factor's floor of 0.5
        {1920, 0, "1484,16 420x120"},    // an unknown DPI counts as 96
    };
    for (const auto& c : cases) {
        sim::set_screen({0, 0, c.width, 1080}, c.dpi);
        // Only the computation runs here: no window is built, so a failure points at the rectangle
        // and not at the placing.
        const vdr::native::Rect r = mox_toast_rect(read_screen_model()).physical();
        EXPECT_EQ(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                      std::to_string(r.height),
                  c.rect)
            << c.width << " at " << c.dpi;
    }
}

struct LowDpiToast {
    std::uint32_t dpi;
    std::string logical;  // the size the layer is given, which it scales by dpi / 96
    std::string rect;
};

// Below 48 DPI the layer's factor is under the floor: the window must still be
// as large as its rectangle, or the helpers (which pass over windows of 50 x 40
// or less) never find it and it is never placed.
TEST_F(MoxToast, BelowTheFloorTheWindowIsStillFoundAndPlacedAtItsRectangle) {
    // The logical size is the physical rectangle divided by the layer's unfloored factor. At 24
    // DPI that factor is 0.25, so 210 x 60 needs 840 x 240 logical; at 1 DPI it is 210 * 96 =
    // 20160 wide. From 48 DPI up both factors agree and the size stays 420 x 120.
    const LowDpiToast cases[] = {
        {24, "840x240", "1702,8 210x60"},  {32, "630x180", "1702,8 210x60"},
        {40, "504x144", "1702,8 210x60"},  {48, "420x120", "1702,8 210x60"},
        {1, "20160x5760", "1702,8 210x60"}, {96, "420x120", "1484,16 420x120"},
    };
    for (const auto& c : cases) {
        sim::set_screen({0, 0, 1920, 1080}, c.dpi);
        // The window lives on from case to case, so the record is emptied to count only this
        // case's sizes and placements.
        sim::clear_ops();
        publish({{"visible", true}, {"message", "low"}});
        // Runs past the last placement, 320 ms after the publish, so that none of this case's
        // steps falls into the next one.
        sim::advance(1000);
        const auto sizes = sim::ops_of(OpKind::Size);
        ASSERT_FALSE(sizes.empty()) << c.dpi;
        const Json logical = Json::parse(sizes.back().detail);
        EXPECT_EQ(std::to_string(logical[0].get<int>()) + "x" + std::to_string(logical[1].get<int>()), c.logical)
            << c.dpi;
        EXPECT_EQ(toast_times_of(OpKind::NativePlace).size(), 4u) << c.dpi;
        for (const auto& op : sim::ops_of(OpKind::NativePlace)) EXPECT_EQ(op.detail, c.rect) << c.dpi;
        // The checks above read what was asked of the native side; this one reads where the window
        // ended up.
        const auto r = fake(kMoxToastWindow)->rect;
        EXPECT_EQ(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                      std::to_string(r.height),
                  c.rect)
            << c.dpi;
    }
}

// The origin is added to both coordinates: the 1484 of a 1920-wide screen at 96 DPI moves to 1280
// + 1484, and the margin of 16 to 200 + 16 = 216.
TEST_F(MoxToast, FollowsAPrimaryScreenThatIsNotAtTheOrigin) {
    sim::set_screen({1280, 200, 1920, 1080}, 96);
    EXPECT_EQ(mox_toast_rect(read_screen_model()).x, 1280 + 1484);
    EXPECT_EQ(mox_toast_rect(read_screen_model()).y, 216);
}

TEST_F(MoxToast, AVisibleStatusBuildsTheClickThroughWindowAt40MsAndPlacesItThreeTimesMore) {
    sim::set_screen({0, 0, 1920, 1080}, 96);
    const Json status = {{"visible", true}, {"message", "Deal <b>closed</b>"}};
    publish(status);
    // One millisecond short of the deferred task, which shows that the publish itself builds
    // nothing.
    sim::advance(39);
    EXPECT_FALSE(exists(kMoxToastWindow));
    sim::advance(1000);

    EXPECT_EQ(toast_times_of(OpKind::Build), (std::vector<std::uint64_t>{40}));
    EXPECT_EQ(sim::ops_of(OpKind::Build).at(0).detail, "mox-toast.html");
    EXPECT_EQ(toast_times_of(OpKind::NativePlace), (std::vector<std::uint64_t>{40, 80, 160, 320}));
    for (const auto& op : sim::ops_of(OpKind::NativePlace)) EXPECT_EQ(op.detail, "1484,16 420x120");
    // The page gets the status twice, unchanged: as an event, and as a script that names the
    // page's stored value and its apply function.
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}).at(0), "emit vdr-mox-toast vdr-mox-toast " + status.dump());
    auto evals = ops_of_kinds({OpKind::Eval});
    // Looks for the exact script among the page's evaluations instead of at a fixed position, so
    // further scripts do not break the test.
    EXPECT_TRUE(std::any_of(evals.begin(), evals.end(), [&](const std::string& e) {
        return e == "eval vdr-mox-toast " + *publish_script("__vdrMoxToastLast", "__vdrApplyMoxToast", status);
    }));
    auto ignores = ops_of_kinds({OpKind::IgnoreCursor});
    EXPECT_FALSE(ignores.empty());
    // The toast must never take a click, so every recorded change of the mouse setting has to be
    // true, not just the last.
    for (const auto& op : ignores) EXPECT_EQ(op, "ignore_cursor vdr-mox-toast true");
    EXPECT_TRUE(fake(kMoxToastWindow)->visible);
    EXPECT_TRUE(fake(kMoxToastWindow)->topmost);
    const auto lines = log_lines();
    // Compares the whole log, so a second build or a stray message fails here as well.
    EXPECT_EQ(lines, (std::vector<std::string>{"create mox toast: window built ok"}));
}

// Both publishes come before the window exists. The first task to run builds it and the second
// finds it there; each keeps its own four placements, which makes eight, and each status reaches
// the page in the order published.
TEST_F(MoxToast, ALaterShowReusesTheWindowAndPublishesTheNewerStatus) {
    publish({{"visible", true}, {"message", "one"}});
    publish({{"visible", true}, {"message", "two"}});
    sim::advance(1000);
    EXPECT_EQ(toast_times_of(OpKind::Build).size(), 1u);
    EXPECT_EQ(toast_times_of(OpKind::NativePlace).size(), 8u);
    const auto emits = ops_of_kinds({OpKind::Emit});
    ASSERT_EQ(emits.size(), 2u);
    EXPECT_NE(emits[1].find("\"two\""), std::string::npos);
}

// Only the JSON boolean true shows the toast. The text "true", the number 1, a missing key and a
// status that is no object all count as hidden, and with no window there is nothing to send or
// hide, so neither an operation nor a log line may appear.
TEST_F(MoxToast, AHiddenStatusWithoutAWindowBuildsNothing) {
    for (const Json& hidden : {Json{{"visible", false}}, Json{{"visible", "true"}}, Json{{"visible", 1}},
                               Json(nullptr), Json(7), Json::object()}) {
        publish(hidden);
        sim::advance(1000);
    }
    EXPECT_FALSE(exists(kMoxToastWindow));
    EXPECT_TRUE(sim::ops().empty());
    EXPECT_TRUE(log_lines().empty());
}

// The page must learn of the hidden status before its window goes: first the event and the script,
// then the native hide by title, then the layer's hide by label.
TEST_F(MoxToast, AHiddenStatusReachesThePageThenHidesTheWindow) {
    publish({{"visible", true}, {"message", "one"}});
    sim::advance(1000);
    sim::clear_ops();
    const Json hidden = {{"visible", false}};
    publish(hidden);
    sim::advance(1000);
    const auto seen = ops_of_kinds({OpKind::Emit, OpKind::Eval, OpKind::NativeHide, OpKind::Hide});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "emit vdr-mox-toast vdr-mox-toast " + hidden.dump());
    EXPECT_EQ(seen[1].rfind("eval vdr-mox-toast", 0), 0u);
    EXPECT_EQ(seen[2], "native_hide MOX");
    EXPECT_EQ(seen[3], "hide vdr-mox-toast");
    EXPECT_FALSE(fake(kMoxToastWindow)->visible);
    EXPECT_TRUE(exists(kMoxToastWindow));  // never closed
}

TEST_F(MoxToast, AHideRightAfterAShowStaysHidden) {
    // Before the window exists, inside the 40 ms before the task.
    publish({{"visible", true}});
    sim::advance(20);
    publish({{"visible", false}});
    sim::advance(1000);
    EXPECT_FALSE(exists(kMoxToastWindow));

    // With the window there, during the later placements.
    publish({{"visible", true}});
    // At 50 ms the build and the first placement, both at 40 ms, are done, while those at 80, 160
    // and 320 ms are still pending.
    sim::advance(50);
    ASSERT_TRUE(exists(kMoxToastWindow));
    publish({{"visible", false}});
    sim::advance(1000);
    // The record has not been cleared since the test began, so this count also shows that the
    // first, cancelled show placed nothing.
    EXPECT_EQ(toast_times_of(OpKind::NativePlace).size(), 1u);  // only the one before the hide
    EXPECT_FALSE(fake(kMoxToastWindow)->visible);
}

TEST_F(MoxToast, AFailedBuildIsLoggedAndTheWaitGivesUp) {
    sim::fail_builds("vdr-mox-toast", true);
    publish({{"visible", true}});
    // Long enough for the wait for the missing window to run out and write its one line.
    sim::advance(11000);
    EXPECT_FALSE(exists(kMoxToastWindow));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"create mox toast: FAILED", "mox_toast: missing after wait"}));
    sim::fail_builds("vdr-mox-toast", false);
    // A failed build leaves nothing behind that blocks the next: once builds work again, an
    // ordinary publish creates the window.
    publish({{"visible", true}});
    sim::advance(1000);
    EXPECT_TRUE(exists(kMoxToastWindow));
}

}  // namespace
