// The recipe window on the simulated desktop: where it goes (centred, clamped,
// custom, slot, nudged), what a status stores, the deferred open under a later
// close, and the position report.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "fake_page.hpp"
#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/state.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// Opening is deferred, so open() also moves the clock past the delay and a test can look at the
// window right after it. placed() gives the rectangle the window really has, stored() the position
// kept for the next placement; the two are checked apart because a position can be stored without
// a window.
struct RecipeWindow : vdr::testing::OverlayTest {
    void open(const Json& status = Json{{"visible", true}}) {
        // A failed ASSERT ends open() before the clock moves, but not the calling test.
        ASSERT_TRUE(vdr_crafting_open(app(), status).ok());
        sim::advance(100);
    }
    std::string placed() {
        const auto f = fake(kCraftingWindow);
        // A word no rectangle can equal, so a missing window fails the comparison with a readable
        // message.
        if (!f) return "none";
        return std::to_string(f->rect.x) + "," + std::to_string(f->rect.y) + " " + std::to_string(f->rect.width) +
               "x" + std::to_string(f->rect.height);
    }
    static CraftingPositionValue stored() { return CraftingPosition.read({}); }
};

TEST(RecipeWindowRules, MarginClampAndCentringOnOneAxis) {
    // The largest 32-bit value, to show that neither rule overflows at the end of the range.
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Origin, extent and window size on one axis, then the wish and both results. With 0, 1920 and
    // 1280 there are 640 pixels of room: a wish of 2000 stops at 640 - 16 = 624, one of -5 rises
    // to 16, and the centre is 320. The fourth number of the row starting at 100 is a wish of 0,
    // and its centre, 100 + 320 = 420, shows that the second number is an extent and not an end.
    struct Case { std::int32_t o, e, w, wanted, clamped, centre; };
    const Case cases[] = {
        {0, 1920, 1280, 2000, 624, 320},
        {0, 1920, 1280, -5, 16, 320},
        {0, 1080, 900, 50, 50, 90},
        {0, 1080, 900, 500, 164, 90},
        {0, 1300, 1280, 500, 16, 16},     // 20 pixels of room: 16 on the left, 4 on the right
        {0, 1290, 1280, 500, 10, 10},     // under 16 of room: at the far edge by both rules
        {0, 768, 768, 500, 0, 0},         // as large as the area: at its origin by both rules
        {0, 1000, 1280, 500, 0, 0},       // wider than the area: at its origin
        {100, 1920, 1280, 0, 116, 420},   // an area that does not start at 0
        {0, kMax, 0, kMax, kMax - 16, kMax / 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(margin_clamp(c.o, c.e, c.w, c.wanted), c.clamped) << c.o << " " << c.e << " " << c.w << " " << c.wanted;
        EXPECT_EQ(centred(c.o, c.e, c.w), c.centre) << c.o << " " << c.e << " " << c.w;
    }
}

TEST(RecipeWindowRules, StatusCoordinatesAndPositionRequests) {
    // Integers keep their low 32 bits: 4294967396 is 2^32 + 100 and gives 100, and the largest
    // signed 64-bit value gives -1. One more than that no longer fits a signed integer and gives
    // 0, as do fractions, 100.0, strings, booleans and null.
    struct Case { Json x; std::int32_t want; };
    const Case coordinates[] = {
        {100, 100}, {-20, -20}, {2.5, 0}, {"100", 0}, {nullptr, 0}, {true, 0},
        {4294967396LL, 100}, {9223372036854775807LL, -1}, {Json(9223372036854775808ULL), 0}, {100.0, 0},
    };
    for (const auto& c : coordinates)
        EXPECT_EQ(status_coordinate(Json{{"x", c.x}}, "x"), c.want) << c.x.dump();
    EXPECT_EQ(status_coordinate(Json::object(), "x"), 0);

    // A request without a position is not the same as one for zeros. The boolean customPosition
    // decides: true takes x and y, with 0 for a missing one, even beside resetPosition; false with
    // resetPosition gives the cleared value and ignores x. The string "true" is no boolean and
    // requests nothing. The value's members are in the order x, custom, y.
    struct Request { Json status; std::optional<CraftingPositionValue> position; };
    const Request requests[] = {
        {{{"customPosition", true}, {"x", 100}, {"y", -20}}, CraftingPositionValue{100, true, -20}},
        {{{"customPosition", true}, {"resetPosition", true}, {"x", 1}}, CraftingPositionValue{1, true, 0}},
        {{{"customPosition", false}, {"resetPosition", true}, {"x", 1}}, CraftingPositionValue{0, false, 0}},
        {{{"customPosition", "true"}, {"x", 1}}, std::nullopt},
        {{{"visible", false}}, std::nullopt},
        {Json::array({1}), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& r : requests) {
        const auto got = read_crafting_status(r.status).position;
        ASSERT_EQ(got.has_value(), r.position.has_value()) << r.status.dump();
        // Both sides are empty here, since the ASSERT above has compared them, and there is
        // nothing to read.
        if (!got) continue;
        EXPECT_EQ(got->x, r.position->x) << r.status.dump();
        EXPECT_EQ(got->y, r.position->y) << r.status.dump();
        EXPECT_EQ(got->custom, r.position->custom) << r.status.dump();
    }
    // A number in a string is not parsed, so the opacity counts as not given.
    EXPECT_EQ(read_crafting_status(Json{{"opacity", "80"}}).opacity, std::nullopt);
    EXPECT_EQ(read_crafting_status(Json{{"opacity", 92}}).opacity, 92.0);
}

TEST_F(RecipeWindow, OpensCentredAfter40MsOpaqueResizableAndTakingTheMouse) {
    // The status says visible false and the window opens all the same: the command decides, and
    // the status is just handed on to the page.
    ASSERT_TRUE(vdr_crafting_open(app(), Json{{"visible", false}}).ok());
    // One millisecond before the deferred open is due, nothing may have been built.
    sim::advance(39);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    sim::advance(10);
    const auto builds = sim::ops_of(OpKind::Build);
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].target, "vdr-ops-crafting");
    EXPECT_EQ(builds[0].detail, "crafting.html");
    // Centred on 1920 x 1080: (1920 - 1280) / 2 = 320 and (1080 - 900) / 2 = 90.
    EXPECT_EQ(placed(), "320,90 1280x900");
    // The toolkit shows it before it is first placed natively: on the desktop a
    // native placement maps a hidden window without the toolkit's hints (no
    // taskbar entry), and the window manager then puts it where it likes.
    EXPECT_EQ(ops_of_kinds({OpKind::Show, OpKind::NativePlace}).front(), "show vdr-ops-crafting");
    const auto f = fake(kCraftingWindow);
    EXPECT_TRUE(f->visible && f->topmost);
    EXPECT_FALSE(f->in_taskbar);
    // Shown without taking the keyboard, but a click may give it.
    EXPECT_FALSE(f->noactivate);
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}).front(), "emit vdr-ops-crafting vdr-crafting {\"visible\":false}");
    // The last setting counts, since the window may pass through others while it is being built.
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}).back(), "ignore_cursor vdr-ops-crafting false");
    const auto lines = log_lines();
    // Just the first two lines are compared; later ones are left open.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              (std::vector<std::string>{"crafting_open: deferred", "create crafting: window built ok"}));
    // No opacity, no fading script.
    for (auto& op : sim::ops_of(OpKind::Eval)) EXPECT_EQ(op.detail.find("opacity"), std::string::npos);
}

TEST_F(RecipeWindow, PlacementByScreenCustomPositionAndSlot) {
    // At 144 DPI the size grows by 1.5 to 1920 x 1350, and (1440 - 1350) / 2 gives a top of 45. A
    // slot counts while the layout is active: 50 percent of 1920 is 960, brought back to 1920 -
    // 1280 = 640 so that the window ends at the screen's edge, without the 16-pixel margin that
    // holds a custom position at 624. Its top is 10 percent of 1080, 108.
    struct Case { vdr::native::Rect screen; std::uint32_t dpi; Json status; bool layout; std::string want; };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 96, {{"visible", true}}, false, "320,90 1280x900"},
        {{0, 0, 2560, 1440}, 144, {{"visible", true}}, false, "320,45 1920x1350"},
        {{0, 0, 1920, 1080}, 96, {{"customPosition", true}, {"x", 2000}, {"y", 50}}, false, "624,50 1280x900"},
        {{0, 0, 1920, 1080}, 96, {{"customPosition", true}, {"x", 2.5}, {"y", "100"}}, false, "16,16 1280x900"},
        {{0, 0, 1920, 1080}, 96, {{"layout", {{"xPct", 50}, {"yPct", 10}}}}, true, "640,108 1280x900"},
        {{0, 0, 1920, 1080}, 96, {{"layout", {{"xPct", 50}, {"yPct", 10}}}}, false, "320,90 1280x900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        // An open can store a position, as the slot does below, and the next case would then start
        // from it instead of the centre.
        reset_overlay_state();
        sim::set_screen(c.screen, c.dpi);
        LAYOUT_ACTIVE.store(c.layout);
        open(c.status);
        EXPECT_EQ(placed(), c.want);
        ASSERT_TRUE(vdr_crafting_close(app()).ok());
    }
    // The slot's place became the custom position.
    LAYOUT_ACTIVE.store(true);
    open(Json{{"layout", {{"xPct", 50}, {"yPct", 10}}}});
    EXPECT_TRUE(stored().custom);
    EXPECT_EQ(stored().x, 640);
    EXPECT_EQ(stored().y, 108);
}

TEST_F(RecipeWindow, OpacityFadesTheDocumentElementOnly) {
    // The percentage becomes a fraction held between 0.4 and 1: 20 gives 0.4 and 150 gives 1. A
    // null value stands for no fading script at all.
    struct Case { Json opacity; const char* value; };
    const Case cases[] = {{20, "0.4"}, {150, "1"}, {92, "0.92"}, {"80", nullptr}};
    for (const auto& c : cases) {
        sim::clear_ops();
        open(Json{{"opacity", c.opacity}});
        // The script that carries the status also contains the word "opacity", as a key of its
        // data, so scripts with JSON.parse are left out and the real fades remain.
        std::vector<std::string> fades;
        for (auto& op : sim::ops_of(OpKind::Eval))
            if (op.detail.find("opacity") != std::string::npos && op.detail.find("JSON.parse") == std::string::npos)
                fades.push_back(op.detail);
        if (!c.value) {
            EXPECT_TRUE(fades.empty()) << c.opacity.dump();
            continue;
        }
        ASSERT_EQ(fades.size(), 1u) << c.opacity.dump();
        // The helper gives an empty string when the body is faded too or the script fails, so
        // equality also proves that nothing but the document element changed.
        EXPECT_EQ(vdr::testing::opacity_after(fades[0]), c.value);
    }
}

TEST_F(RecipeWindow, ACloseSoonAfterAnOpenWinsAndTheWindowIsReusedLater) {
    // Closing without a window must leave no trace, not even a hide.
    ASSERT_TRUE(vdr_crafting_close(app()).ok());  // no window: nothing to do
    EXPECT_TRUE(sim::ops().empty());
    ASSERT_TRUE(vdr_crafting_open(app(), Json{{"visible", true}}).ok());
    // Half of the 40 ms delay: the open is pending when the close arrives, and must not build a
    // window afterwards.
    sim::advance(20);
    ASSERT_TRUE(vdr_crafting_close(app()).ok());
    sim::advance(1000);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());

    open();
    ASSERT_TRUE(vdr_crafting_close(app()).ok());
    EXPECT_FALSE(fake(kCraftingWindow)->visible);
    // Closing turns the mouse off again for the hidden window; the next open has to turn it back
    // on.
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}).back(), "ignore_cursor vdr-ops-crafting true");
    sim::clear_ops();
    open();
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    EXPECT_TRUE(fake(kCraftingWindow)->visible);
    EXPECT_FALSE(fake(kCraftingWindow)->in_taskbar);
}

TEST_F(RecipeWindow, AFailedBuildLogsAndGivesUpAfterTheWait) {
    sim::fail_builds("vdr-ops-crafting", true);
    ASSERT_TRUE(vdr_crafting_open(app(), Json::object()).ok());
    // Longer than the wait for the window, so the deferred open has given up by now.
    sim::advance(11000);
    const auto lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "create crafting: FAILED"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "crafting_open: missing after wait"), 1);
    // A nudge tries to build a missing window itself. Builds still fail at this point, so it has
    // to report an error instead of a position.
    auto nudged = vdr_crafting_nudge(app(), 0, 0);
    EXPECT_EQ(nudged.error(), "crafting window missing");
    sim::fail_builds("vdr-ops-crafting", false);
}

TEST_F(RecipeWindow, NudgeMovesFromWhereTheWindowIsAndStoresIt) {
    open();
    // The moves add up, so the order of the cases matters: 320 - 1000 is clamped to 16, then 16 +
    // 100 = 116 and 90 + 20 = 110. Adding the largest integer to 116 wraps to a large negative
    // number, which the clamp turns into 16.
    struct Case { std::int32_t dx, dy; Json want; };
    const Case cases[] = {
        {-1000, 0, {{"x", 16}, {"y", 90}}},
        {100, 20, {{"x", 116}, {"y", 110}}},
        {std::numeric_limits<std::int32_t>::max(), 0, {{"x", 16}, {"y", 110}}},  // wraps, then clamped
        {5000, 5000, {{"x", 624}, {"y", 164}}},
    };
    for (const auto& c : cases) {
        auto r = vdr_crafting_nudge(app(), c.dx, c.dy);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value(), c.want) << c.dx << "," << c.dy;
        EXPECT_TRUE(stored().custom);
    }
    // The window itself has moved too, not just the stored and returned position.
    EXPECT_EQ(placed(), "624,164 1280x900");
}

TEST_F(RecipeWindow, ANudgeBuildsAMissingWindow) {
    // No clock step is needed: unlike an open, a nudge builds and places the window before it
    // returns. It starts from the centre, 320,90, and the clamp stops it at 16.
    auto r = vdr_crafting_nudge(app(), -1000, 0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), (Json{{"x", 16}, {"y", 90}}));
    EXPECT_EQ(sim::ops_of(OpKind::Build).size(), 1u);
    EXPECT_TRUE(fake(kCraftingWindow)->visible);
    EXPECT_FALSE(fake(kCraftingWindow)->in_taskbar);
}

TEST_F(RecipeWindow, GetPositionReportsTheWindowElseTheStoredPosition) {
    auto none = vdr_crafting_get_position(app());
    // A width and height of 0 tell the caller that no window was measured.
    EXPECT_EQ(none.value().dump(), R"({"custom":false,"h":0,"w":0,"x":0,"y":0})");
    // Storing a position neither builds nor moves anything. As custom is false, the open below
    // ignores 300,200 and centres the window.
    ASSERT_TRUE(vdr_crafting_place_config(false, 300, 200).ok());
    EXPECT_EQ(vdr_crafting_get_position(app()).value().dump(), R"({"custom":false,"h":0,"w":0,"x":300,"y":200})");
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    open();
    ASSERT_TRUE(vdr_crafting_close(app()).ok());
    // A closed window still exists, so its real rectangle is reported, with custom true although
    // false was configured above.
    EXPECT_EQ(vdr_crafting_get_position(app()).value().dump(), R"({"custom":true,"h":900,"w":1280,"x":320,"y":90})");
}

TEST(CraftingPlaceConfig, StoresThePositionAsGiven) {
    // Started and stopped by hand, as this test does without the fixture.
    sim::start();
    ASSERT_TRUE(vdr_crafting_place_config(true, -5, 7).ok());
    // The value is stored unclamped, -5 included; the margin is applied when a window is placed.
    auto p = CraftingPosition.read({});
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 7);
    EXPECT_TRUE(p.custom);
    sim::stop();
}

}  // namespace
