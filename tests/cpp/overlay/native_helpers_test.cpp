// The native window helpers on the simulated desktop: which windows a title finds,
// which one is primary, what placing, hiding and the no-activate rule do.
#include <gtest/gtest.h>

#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::native::Rect;
using vdr::native::WindowId;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct NativeHelpers : vdr::testing::OverlayTest {
    // Puts a window straight on the fake desktop with no toolkit window behind it. With own set to
    // false it gets a process id other than ours, so that the helpers must leave it alone.
    WindowId add(const std::string& title, Rect r, bool own = true, bool visible = true) {
        sim::FakeWindow f;
        f.title = title;
        f.rect = r;
        f.pid = own ? vdr::native::current_process_id() : 777;
        f.visible = visible;
        return sim::add_foreign_window(f);
    }
    // Returns a copy of the window's state at this moment, so it has to be called again after each
    // step. The id must belong to an existing window.
    static sim::FakeWindow fake(WindowId id) { return *sim::fake_window(id); }
    // The mini map's window as the layer builds it before its first show.
    static vdr::platform::WindowOptions hidden_map() {
        vdr::platform::WindowOptions o;
        o.label = "vdr-ops-map";
        o.page = "map.html";
        o.title = "Ops Map";
        o.visible = false;
        return o;
    }
};

TEST_F(NativeHelpers, TitlesMatchExactlyOnOwnWindowsLargerThanFiftyByForty) {
    // Each window after this one fails a single condition: letter case, a trailing space, a width
    // of exactly 50, a height of exactly 40, another process. The last one, 51 x 41, is just large
    // enough.
    const WindowId hud = add("Ops HUD", {0, 0, 600, 740});
    add("ops hud", {0, 0, 600, 740});
    add("Ops HUD ", {0, 0, 600, 740});
    add("Ops HUD", {0, 0, 50, 740});
    add("Ops HUD", {0, 0, 600, 40});
    add("Ops HUD", {0, 0, 600, 740}, false);
    const WindowId small_enough = add("Ops HUD", {0, 0, 51, 41});
    // The fake desktop lists the newest window first.
    EXPECT_EQ(collect_own_windows_by_title("Ops HUD"), (std::vector<WindowId>{small_enough, hud}));
}

TEST_F(NativeHelpers, PlacingKeepsTheLargestAndHidesTheRest) {
    const WindowId earlier = add("Ops HUD", {0, 0, 300, 300});
    const WindowId later = add("Ops HUD", {0, 0, 300, 300});
    const WindowId small = add("Ops HUD", {0, 0, 100, 100});
    // The largest of them all, but of another process. It must be neither chosen as primary nor
    // hidden as a duplicate.
    const WindowId other = add("Ops HUD", {5, 5, 900, 900}, false);
    sim::clear_ops();
    // Equal areas: the later window comes first from the desktop, stays first in
    // the sort and its reverse keeps them in reverse, so the earlier one wins.
    std::vector<WindowId> sorted = collect_own_windows_by_title("Ops HUD");
    // The list arrives as small, later, earlier. Sorted by rising area it keeps that order, and
    // reversed it becomes earlier, later, small.
    sort_largest_first(sorted);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted.back(), small);
    const WindowId primary = sorted.front();
    EXPECT_EQ(primary, earlier);

    // Placing does more than move the window: it also shows the primary, keeps it on top and stops
    // it from taking the focus.
    EXPECT_TRUE(native_place_window("Ops HUD", Rect{10, 20, 600, 740}));
    EXPECT_EQ(fake(primary).rect.x, 10);
    EXPECT_EQ(fake(primary).rect.width, 600);
    EXPECT_TRUE(fake(primary).visible && fake(primary).topmost && fake(primary).noactivate);
    // The duplicates are hidden and not moved, so that only one window of this title stays on the
    // screen.
    for (WindowId dup : {later, small}) EXPECT_FALSE(fake(dup).visible) << dup;
    EXPECT_TRUE(fake(other).visible);
    EXPECT_EQ(fake(other).rect.x, 5);
}

TEST_F(NativeHelpers, EqualAreasMakeTheWindowDeliveredLaterThePrimary) {
    const WindowId a = add("MOX", {0, 0, 420, 120});
    const WindowId b = add("MOX", {0, 0, 420, 120});
    // Delivered topmost first: b, then a.
    ASSERT_EQ(collect_own_windows_by_title("MOX"), (std::vector<WindowId>{b, a}));
    EXPECT_TRUE(native_place_window("MOX", Rect{1, 2, 420, 120}));
    // Of two equal windows the one listed last is placed, which here is the one added first. The
    // other counts as a duplicate and is hidden.
    EXPECT_EQ(fake(a).rect.x, 1);
    EXPECT_TRUE(fake(a).visible);
    EXPECT_FALSE(fake(b).visible);
}

TEST_F(NativeHelpers, AnEmptySizeChangesNothingOrOnlyHidesDuplicates) {
    const WindowId only = add("AFK", {0, 0, 1920, 160});
    // A width of zero or a negative height is refused with false, and the window keeps its size
    // and stays visible.
    EXPECT_FALSE(native_place_window("AFK", Rect{0, 0, 0, 160}));
    EXPECT_FALSE(native_place_window("AFK", Rect{0, 0, 100, -1}));
    EXPECT_TRUE(fake(only).visible);
    EXPECT_EQ(fake(only).rect.width, 1920);

    // The areas are 50,400, 30,000 and 20,000, so this one is the primary. Even with an empty size
    // the other two are hidden, although the call returns false.
    const WindowId big = add("MOX", {0, 0, 420, 120});
    const WindowId mid = add("MOX", {0, 0, 300, 100});
    const WindowId low = add("MOX", {0, 0, 200, 100});
    EXPECT_FALSE(native_place_window("MOX", Rect{0, 0, 0, 0}));
    EXPECT_TRUE(fake(big).visible);
    EXPECT_EQ(fake(big).rect.width, 420);
    EXPECT_FALSE(fake(mid).visible);
    EXPECT_FALSE(fake(low).visible);
    // A good size is no help when no window has the title: this too returns false.
    EXPECT_FALSE(native_place_window("Nothing", Rect{0, 0, 10, 10}));
}

TEST_F(NativeHelpers, TheNoActivateRuleIsSkippedWhileTheHudTakesTheKeyboard) {
    const WindowId hud = add("Ops HUD", {0, 0, 600, 740});
    HUD_TEXT_INPUT.store(true);
    // True here means that the window was found, not that the rule was applied: while the flag is
    // set, the window is left as it was.
    EXPECT_TRUE(native_make_noactivate("Ops HUD"));
    EXPECT_FALSE(fake(hud).noactivate);
    HUD_TEXT_INPUT.store(false);
    EXPECT_TRUE(native_make_noactivate("Ops HUD"));
    EXPECT_TRUE(fake(hud).noactivate && fake(hud).topmost);
    // False is the answer for a title that no window has.
    EXPECT_FALSE(native_make_noactivate("Ops Map"));
}

TEST_F(NativeHelpers, TextInputLetsTheHudTakeTheKeyboardAndGivesItBack) {
    const WindowId hud = add("Ops HUD", {0, 0, 600, 740});
    // Applied first, so that there is a rule for the text input to lift.
    native_make_noactivate("Ops HUD");
    // Sets the shared flag as well as changing the window. Without the flag, the next call that
    // applies the rule would take the keyboard away again while the user types.
    native_set_hud_text_input(true);
    EXPECT_TRUE(HUD_TEXT_INPUT.load());
    EXPECT_FALSE(fake(hud).noactivate);
    EXPECT_TRUE(fake(hud).visible && fake(hud).topmost);
    // Lifting the rule is not enough for typing, so the HUD is also brought to the foreground.
    EXPECT_EQ(vdr::native::foreground_window(), hud);
    native_set_hud_text_input(false);
    EXPECT_FALSE(HUD_TEXT_INPUT.load());
    EXPECT_TRUE(fake(hud).noactivate);
}

TEST_F(NativeHelpers, HidingByWindowUsesItsTitleOrElseItsOwnHandle) {
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-map";
    o.page = "map.html";
    o.title = "   ";  // blank: taken as the Ops HUD's title
    auto map = vdr::platform::build_window(sim::app(), o);
    ASSERT_TRUE(map.ok());
    const WindowId hud = add("Ops HUD", {0, 0, 600, 740});
    EXPECT_EQ(native_window_title(map.value()), "Ops HUD");
    // The blank title leads to the HUD's windows, and one is found, so the call hides that and
    // never falls back on the map's own handle.
    EXPECT_TRUE(native_hide_window(map.value()));
    EXPECT_FALSE(fake(hud).visible);
    const auto own = vdr::platform::window_native_handle(map.value());
    EXPECT_TRUE(fake(own.value()).visible);  // its own window was not among them

    vdr::platform::WindowOptions tiny;
    tiny.label = "vdr-mox-toast";
    tiny.page = "mox-toast.html";
    tiny.title = "MOX";
    // 40 x 30 is below the limits of 50 and 40, so the search by title finds nothing and hiding
    // has to go through the window's own handle.
    tiny.inner_size = std::array<double, 2>{40, 30};  // too small to be found by title
    auto toast = vdr::platform::build_window(sim::app(), tiny);
    ASSERT_TRUE(toast.ok());
    EXPECT_TRUE(collect_own_windows_by_title("MOX").empty());
    EXPECT_TRUE(native_hide_window(toast.value()));
    EXPECT_FALSE(fake(vdr::platform::window_native_handle(toast.value()).value()).visible);
}

TEST_F(NativeHelpers, ShowingRestoresAHiddenWindowWithoutActivatingIt) {
    auto map = vdr::platform::build_window(sim::app(), hidden_map());
    ASSERT_TRUE(map.ok());
    // The window was built hidden, so this call alone must make it visible, topmost and unable to
    // take the focus.
    EXPECT_TRUE(native_show_window(map.value()));
    const auto f = fake(vdr::platform::window_native_handle(map.value()).value());
    EXPECT_TRUE(f.visible && f.topmost && f.noactivate);
}

TEST_F(NativeHelpers, AWindowMappedNativelyWhileHiddenLosesItsNoTaskbarOption) {
    vdr::platform::WindowOptions o = hidden_map();
    o.skip_taskbar = true;
    auto map = vdr::platform::build_window(sim::app(), o);
    ASSERT_TRUE(map.ok());
    const WindowId id = vdr::platform::window_native_handle(map.value()).value();
    // Shown by the layer first, it keeps the option through native steps.
    vdr::platform::window_show(map.value());
    EXPECT_TRUE(native_place_window("Ops Map", Rect{10, 20, 400, 300}));
    EXPECT_FALSE(fake(id).in_taskbar);
    // Hidden, then mapped again by a native placement before the layer shows it.
    EXPECT_TRUE(native_hide_window(map.value()));
    vdr::platform::window_hide(map.value());
    EXPECT_TRUE(native_place_window("Ops Map", Rect{10, 20, 400, 300}));
    vdr::platform::window_show(map.value());
    // So the order matters to callers: show through the toolkit first, then place natively. The
    // other way round leaves a taskbar button, and the later toolkit show does not remove it. The
    // mini map's open keeps to the right order.
    EXPECT_TRUE(fake(id).in_taskbar);
}

TEST_F(NativeHelpers, HudWindowsAreHiddenAndDestroyedThroughTheLayer) {
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-hud";
    o.page = "ops-hud.html";
    o.title = "Ops HUD";
    o.inner_size = std::array<double, 2>{600, 740};
    ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    const WindowId stray = add("Ops HUD", {0, 0, 300, 300});  // no layer window behind it
    // Hiding goes by title, so it reaches the stray window as well as the toolkit's own.
    native_hide_hud_windows();
    EXPECT_FALSE(fake(stray).visible);
    // Destroying goes through the toolkit instead and closes only the window it knows. The window
    // is gone once the pump has run.
    native_destroy_hud_windows(sim::app());
    sim::pump();
    EXPECT_FALSE(vdr::platform::get_window(sim::app(), "vdr-ops-hud"));
    EXPECT_EQ(sim::ops_of(OpKind::Close).size(), 1u);
    EXPECT_TRUE(sim::fake_window(stray));  // hidden, never destroyed behind a toolkit's back
}

TEST_F(NativeHelpers, TheRecipeRectangleIsThatOfTheLargestWindowShownOrNot) {
    // Without a recipe window the result is empty, not a rectangle of zeros.
    EXPECT_FALSE(crafting_window_rect());
    add("Crafting Recipes", {3, 4, 200, 100}, true, false);
    // The larger of the two, 1280 x 900 against 200 x 100. Both are hidden, which must not keep
    // them from being found.
    add("Crafting Recipes", {5, 6, 1280, 900}, true, false);
    const auto r = crafting_window_rect();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->x, 5);
    EXPECT_EQ(r->y, 6);
    EXPECT_EQ(r->width, 1280);
    EXPECT_EQ(r->height, 900);
}

TEST_F(NativeHelpers, DelayedPlacementsRunOnTheMainThreadWhileWanted) {
    const WindowId hud = add("Ops HUD", {0, 0, 600, 740});
    std::atomic<bool> wanted{true};
    // Holds the flag by reference, so a change made after scheduling is seen when a placement
    // comes due. The flag therefore has to outlive the pending placements.
    auto still_wanted = [&] { return wanted.load(); };
    constexpr std::chrono::milliseconds at_80[] = {std::chrono::milliseconds(80)};
    constexpr std::chrono::milliseconds at_240[] = {std::chrono::milliseconds(240)};
    // Both delays count from the same moment, as the clock does not move between the two calls:
    // one placement is due at 80 ms, the other at 240 ms.
    after_show_at(sim::app(), kOpsHudWindow, at_80, still_wanted,
                  DeferredPlacementJob{"Ops HUD", {7, 8, 600, 740}, true});
    after_show_at(sim::app(), kOpsHudWindow, at_240, still_wanted,
                  DeferredPlacementJob{"Ops HUD", {9, 9, 600, 740}, true});
    sim::advance(79);
    // At 79 ms nothing may have moved yet, and the next millisecond brings the first placement and
    // only that one.
    EXPECT_TRUE(sim::ops_of(OpKind::NativePlace).empty());
    sim::advance(1);
    auto placed = sim::ops_of(OpKind::NativePlace);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].detail, "7,8 600x740");
    EXPECT_TRUE(fake(hud).noactivate);
    // Withdrawn at 80 ms, between the two placements. The condition is asked again at 240 ms, so
    // the second placement is dropped although it was scheduled while still wanted.
    wanted = false;
    sim::advance(500);
    // The clock is now at 580 ms, well past the second delay, and the count is still one.
    EXPECT_EQ(sim::ops_of(OpKind::NativePlace).size(), 1u);
}

}  // namespace
