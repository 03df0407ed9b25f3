// What each window shows and where it takes clicks, on the simulated desktop: from
// what its page reports drawing, whether a compositor blends the windows, and
// whether the window lets clicks through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/layout_editor/commands.hpp"
#include "lib/overlay/layout_editor/window.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/minimap/window.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "overlay_fixture.hpp"
#include "platform/window_shapes.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
using vdr::platform::ShapeRect;
using vdr::platform::WindowShapes;
namespace sim = vdr::sim;
using vdr::sim::OpKind;
using Rects = std::vector<ShapeRect>;

const Json kShown = {{"visible", true}};

// Pairs a window's constant with the call that opens it, so that one loop can open, report for and
// check each see-through window. The pointer also serves as identity: a test leaves the tracker
// out by comparing addresses.
struct Opened {
    const OverlayWindow* window;
    std::function<vdr::Status(vdr::platform::App&)> open;
};

// Every see-through overlay, opened as the control panel opens it.
const std::vector<Opened>& see_through_overlays() {
    // Built once, on the first call. The crafting window is not in the list, since it stays whole
    // without a compositor; open_every_overlay opens it apart.
    static const std::vector<Opened> all = {
        {&kOpsHudWindow, [](auto& a) { return vdr_overlay_publish(a, {{"visible", true}, {"interactive", true}}); }},
        {&kMiniMapWindow, [](auto& a) { return vdr_map_open(a, kShown); }},
        {&kTrackerWindow, [](auto& a) { return vdr_crafting_tracked_publish(a, kShown); }},
        {&kAfkBannerWindow, [](auto& a) { return vdr_afk_banner_publish(a, {{"visible", true}, {"style", "subtle"}}); }},
        {&kMoxToastWindow, [](auto& a) { return vdr_mox_toast_publish(a, {{"visible", true}, {"message", "m"}}); }},
        {&kLayoutEditorWindow, [](auto& a) { return vdr_layout_editor_open(a, {{"profileName", "Default"}}); }},
    };
    return all;
}

const Json kBox = Json::array({{{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}}});
// kBox as a shape rectangle. The numbers agree only at one screen pixel a CSS pixel; at two, the
// same box would be {20, 40, 60, 80}.
const Rects kBoxRects = {{10, 20, 30, 40}};

struct WindowShapesTest : vdr::testing::OverlayTest {
    // Has to return void, because a failing ASSERT_TRUE leaves the function by a plain return.
    // Such a failure ends this helper, not the test that called it.
    void open_every_overlay() {
        for (const auto& o : see_through_overlays()) ASSERT_TRUE(o.open(app()).ok()) << o.window->label;
        ASSERT_TRUE(vdr_crafting_open(app(), kShown).ok());
        sim::advance(2000);
        for (const auto& o : see_through_overlays()) ASSERT_TRUE(exists(*o.window)) << o.window->label;
    }
    // The page's drawn-area call, as the page object sends it; the answer's text.
    sim::PageCall report(std::string_view label, const Json& boxes) {
        auto call = sim::page_post(std::string(label), Json{{"kind", "drawn"}, {"boxes", boxes}}.dump());
        // The answer is read after simulated time has moved on, not straight after posting.
        sim::advance(10);
        EXPECT_TRUE(call->answered);
        // A refusal passes here if its text begins with one of the two phrases; rfind from
        // position 0 is a starts-with test. Callers therefore check ok themselves, while an error
        // with another text fails at once.
        EXPECT_TRUE(call->ok || call->error.rfind("a drawn box", 0) == 0 || call->error.rfind("the drawn area", 0) == 0)
            << call->error;
        return *call;
    }
    // In both shapes nullopt stands for the whole window, while a present but empty list stands
    // for nothing: nothing shown, or no click taken. A label without a window fails the test but
    // yields default shapes, so the caller runs on.
    static WindowShapes shapes(std::string_view label) {
        auto s = sim::window_shapes_of(std::string(label));
        EXPECT_TRUE(s) << label;
        return s.value_or(WindowShapes{});
    }
};

TEST_F(WindowShapesTest, WithoutACompositorEachOverlayShowsOnlyWhatItsPageDraws) {
    open_every_overlay();
    for (const auto& o : see_through_overlays()) ASSERT_TRUE(report(o.window->label, kBox).ok);

    // Under a compositor every window is whole: its page blends with the game.
    for (const char* label : {"main", kCraftingWindow.label.data()}) EXPECT_EQ(shapes(label).bounding, std::nullopt);
    for (const auto& o : see_through_overlays()) EXPECT_EQ(shapes(o.window->label).bounding, std::nullopt) << o.window->label;

    // Drops what was recorded so far, so that the Shape count below covers the switch alone.
    sim::clear_ops();
    // No page reports again before the check, so the boxes sent while a compositor ran must have
    // been kept for this moment.
    sim::set_composited(false);
    sim::advance(10);
    for (const auto& o : see_through_overlays())
        EXPECT_EQ(shapes(o.window->label).bounding, kBoxRects) << o.window->label;
    // Windows with a background of their own stay whole.
    for (const char* label : {"main", kCraftingWindow.label.data()}) EXPECT_EQ(shapes(label).bounding, std::nullopt);
    // One Shape operation for each of the six overlays; the windows that stay whole cause none.
    EXPECT_EQ(sim::ops_of(OpKind::Shape).size(), see_through_overlays().size());
    EXPECT_EQ(last_detail(OpKind::EmitAll), "vdr-compositor false");

    // A page that draws something else reshapes its window at once.
    const Json two = Json::array({{{"x", 0}, {"y", 0}, {"width", 5}, {"height", 5}},
                                  {{"x", 0}, {"y", 100}, {"width", 8}, {"height", 2}}});
    // The new list replaces the old one: the box at 10, 20 must be gone afterwards.
    ASSERT_TRUE(report(kMoxToastWindow.label, two).ok);
    EXPECT_EQ(shapes(kMoxToastWindow.label).bounding, (Rects{{0, 0, 5, 5}, {0, 100, 8, 2}}));

    // A compositor that comes back gives every window back whole.
    sim::set_composited(true);
    sim::advance(10);
    for (const auto& o : see_through_overlays()) EXPECT_EQ(shapes(o.window->label).bounding, std::nullopt) << o.window->label;
    EXPECT_EQ(last_detail(OpKind::EmitAll), "vdr-compositor true");
}

TEST_F(WindowShapesTest, WithoutACompositorAnOverlayShowsNothingUntilItsPageHasSaidWhatItDraws) {
    // Switched off before the overlays open, so they start with no compositor and no report to go
    // by.
    sim::set_composited(false);
    open_every_overlay();
    for (const auto& o : see_through_overlays()) EXPECT_EQ(shapes(o.window->label).bounding, Rects{}) << o.window->label;
    ASSERT_TRUE(report(kMiniMapWindow.label, kBox).ok);
    EXPECT_EQ(shapes(kMiniMapWindow.label).bounding, kBoxRects);
    // A report counts for its own window; the tracker is still waiting for one.
    EXPECT_EQ(shapes(kTrackerWindow.label).bounding, Rects{});
}

TEST_F(WindowShapesTest, TheTrackerTakesClicksOnlyWhereItDrawsAndFollowsItsCards) {
    open_every_overlay();
    const std::string label(kTrackerWindow.label);
    // Before its page reports, every click is the game's.
    EXPECT_EQ(shapes(label).input, Rects{});
    const Json head = {{"x", 10}, {"y", 8}, {"width", 320}, {"height", 24}};
    const Json card = {{"x", 10}, {"y", 40}, {"width", 200}, {"height", 60}};
    struct Step {
        const char* what;
        Json boxes;
        Rects input;
    };
    // The steps run in order on one window, and each report replaces the last. When the card goes,
    // its rectangle {10, 40, 200, 60} must go too, and drawing nothing must give an empty list
    // rather than nullopt, which would take clicks everywhere.
    const Step steps[] = {
        {"the empty list: its head only", Json::array({head}), {{10, 8, 320, 24}}},
        {"a card comes", Json::array({head, card}), {{10, 8, 320, 24}, {10, 40, 200, 60}}},
        {"the card goes", Json::array({head}), {{10, 8, 320, 24}}},
        {"nothing drawn", Json::array(), {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(report(label, step.boxes).ok);
        EXPECT_EQ(shapes(label).input, step.input);
        // The compositor stays on in this test, so a report moves the tracker's input shape and
        // leaves the shown area whole.
        EXPECT_EQ(shapes(label).bounding, std::nullopt);
    }
    // The other overlays take clicks on their whole window or nowhere, whatever they draw.
    for (const auto& o : see_through_overlays()) {
        if (o.window == &kTrackerWindow) continue;
        // Which of the two it is depends on the window, so the present value is taken and a report
        // must leave it alone.
        const auto before = shapes(o.window->label).input;
        EXPECT_TRUE(before == std::nullopt || before == Rects{}) << o.window->label;
        ASSERT_TRUE(report(o.window->label, kBox).ok);
        EXPECT_EQ(shapes(o.window->label).input, before) << o.window->label;
    }
}

TEST_F(WindowShapesTest, AWindowThatLetsClicksThroughKeepsItsEmptyInputShape) {
    open_every_overlay();
    for (const char* label : {kTrackerWindow.label.data(), kOpsHudWindow.label.data()}) {
        SCOPED_TRACE(label);
        const vdr::platform::Window w{&app(), label};
        vdr::platform::window_set_ignore_cursor_events(w, true);
        sim::advance(10);
        // The boxes arrive while clicks pass through. For the tracker they must be stored without
        // reaching the input shape, because they are needed once it takes clicks again.
        ASSERT_TRUE(report(label, kBox).ok);
        sim::set_composited(false);
        sim::advance(10);
        EXPECT_EQ(shapes(label).input, Rects{});
        EXPECT_EQ(shapes(label).bounding, kBoxRects);
        // Both switches go back before the next label, so the second window starts under the same
        // conditions as the first.
        sim::set_composited(true);
        vdr::platform::window_set_ignore_cursor_events(w, false);
        sim::advance(10);
        // No new report is sent: the tracker returns to the box it was sent earlier, the other
        // window to taking clicks everywhere.
        EXPECT_EQ(shapes(label).input, label == kTrackerWindow.label ? std::optional(kBoxRects) : std::nullopt);
    }
}

TEST_F(WindowShapesTest, RoundPartsAreCutRowByRowAtTheScreensScale) {
    sim::set_screen({0, 0, 1920, 1080}, 192);  // two screen pixels a CSS pixel
    sim::set_composited(false);
    open_every_overlay();
    // The mini map's round frame: an ellipse of 100 CSS pixels across.
    ASSERT_TRUE(report(kMiniMapWindow.label, Json::array({{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100},
                                                            {"rx", 50}, {"ry", 50}}}))
                    .ok);
    // A whole window (nullopt) becomes an empty list here and fails the next line, instead of
    // slipping through the loop unchecked.
    const Rects rows = shapes(kMiniMapWindow.label).bounding.value_or(Rects{});
    ASSERT_FALSE(rows.empty());
    double area = 0;
    for (const auto& r : rows) {
        area += r.width * r.height;
        EXPECT_GE(r.x, 0);
        // 100 CSS pixels at two screen pixels each.
        EXPECT_LE(r.x + r.width, 200);
        // Each row is centred on the circle.
        EXPECT_NEAR(r.x + r.width / 2.0, 100, 1);
    }
    EXPECT_EQ(rows.front().y, 0);
    EXPECT_EQ(rows.back().y + rows.back().height, 200);
    // One pixel below the top the circle is about 2 * sqrt(100 * 100 - 99 * 99) = 28 pixels wide,
    // so 40 leaves room for rounding; the square would give 200.
    EXPECT_LT(rows.front().width, 40);  // the top of the circle, not the square's edge
    // The radius is 50 CSS pixels, so 100 on screen, and the area about 31416, give or take 628.
    // The full square (40000) and an unscaled circle (about 7854) both fall outside.
    EXPECT_NEAR(area, std::numbers::pi * 100 * 100, 0.02 * std::numbers::pi * 100 * 100);
}

TEST_F(WindowShapesTest, AMalformedDrawnAreaIsRefusedAndChangesNothing) {
    sim::set_composited(false);
    open_every_overlay();
    const std::string label(kMoxToastWindow.label);
    // A good report first, so that a refused one has a known shape to leave untouched.
    ASSERT_TRUE(report(label, kBox).ok);
    Json too_many = Json::array();
    // Each box is well formed by itself, so only their number can be the ground for refusal.
    for (int i = 0; i < 513; ++i) too_many.push_back({{"x", i}, {"y", 0}, {"width", 1}, {"height", 1}});
    // In order: no array at all (twice), an item that is no object, a text for a number, a
    // negative width, a missing height, a negative radius, a finite number far beyond an int, and
    // too many boxes.
    const Json refused[] = {
        Json::object(),
        Json("boxes"),
        Json::array({1}),
        Json::array({{{"x", "1"}, {"y", 0}, {"width", 1}, {"height", 1}}}),
        Json::array({{{"x", 0}, {"y", 0}, {"width", -1}, {"height", 1}}}),
        Json::array({{{"x", 0}, {"y", 0}, {"width", 1}}}),
        Json::array({{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"rx", -2}}}),
        Json::array({{{"x", 1e300}, {"y", 0}, {"width", 1}, {"height", 1}}}),
        too_many,
    };
    for (const Json& boxes : refused) {
        SCOPED_TRACE(boxes.dump().substr(0, 80));
        const auto call = report(label, boxes);
        EXPECT_FALSE(call.ok);
        EXPECT_EQ(shapes(label).bounding, kBoxRects);
    }
}

TEST_F(WindowShapesTest, APageCanAskWhetherACompositorBlendsTheWindows) {
    // Goes both ways, so an answer remembered from the first question would fail the second.
    for (bool on : {true, false, true}) {
        sim::set_composited(on);
        auto call = sim::page_post("main", R"({"kind":"app","call":"composited"})");
        sim::advance(10);
        ASSERT_TRUE(call->ok) << call->error;
        EXPECT_EQ(call->value, on);
    }
}

}  // namespace

// A window waiting for its page's first frame shows one pixel, whatever its page
// reported and whether a compositor blends it; it lets clicks through as it would.
TEST(WindowShapesRule, AWindowWaitingForItsFirstFrameShowsOnePixel) {
    // The rule is called directly here, without the simulated desktop. A real box is handed over
    // so that the single pixel has something to win against.
    const std::optional<std::vector<vdr::platform::DrawnBox>> drawn = vdr::platform::drawn_boxes_from(kBox).value();
    const Rects pixel = {{0, 0, 1, 1}};
    struct Case {
        bool composited, click_through;
        Rects input;
    };
    // Without held, the first case would show the whole window and the second kBox. The third
    // keeps the pixel visible but takes no clicks, so click_through outranks the pixel for input.
    for (const Case& c : {Case{true, false, pixel}, Case{false, false, pixel}, Case{false, true, {}}}) {
        const WindowShapes s = vdr::platform::window_shapes({.transparent = true, .clicks_where_drawn = true,
                                                              .click_through = c.click_through,
                                                              .composited = c.composited, .held = true,
                                                              .drawn = &drawn});
        EXPECT_EQ(s.bounding, pixel) << c.composited << c.click_through;
        EXPECT_EQ(s.input, c.input) << c.composited << c.click_through;
    }
}
