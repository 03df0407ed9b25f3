// The overlays' screen on desktops beyond one plain monitor: two monitors with or
// without a primary one, and a display that only the toolkit's own scale
// (GDK_SCALE) scales. Every overlay must lie on the one monitor the layer calls
// primary, at the size the layer gives its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/layout_editor/commands.hpp"
#include "lib/overlay/layout_editor/window.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/minimap/window.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/tracker.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::native::Rect;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct Screen : vdr::testing::OverlayTest {
    std::string rect_of(const OverlayWindow& w) {
        const auto f = fake(w);
        if (!f) return "none";
        return text(f->rect);
    }
    static std::string text(const Rect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }
    static bool inside(const Rect& r, const Rect& m) {
        return r.x >= m.x && r.y >= m.y && r.x + r.width <= m.x + m.width && r.y + r.height <= m.y + m.height;
    }
};

const char* const kAnchors[] = {"top-left",     "top-center", "top-right",  "left-middle",
                                "right-middle", "lower-left", "lower-right"};

TEST_F(Screen, EveryOverlayLiesOnTheMonitorTheLayerCallsPrimary) {
    const Rect small{0, 0, 1920, 1080}, large{1920, 0, 2560, 1440};
    const Rect left{0, 0, 2560, 1440}, right{2560, 0, 2560, 1440};
    struct Case { const char* what; std::vector<Rect> monitors; std::optional<std::size_t> primary; Rect want; };
    const Case cases[] = {
        {"no primary, the smaller first", {small, large}, std::nullopt, small},
        {"no primary, two alike", {left, right}, std::nullopt, left},
        {"the right one primary", {left, right}, 1, right},
        {"the left one primary", {left, right}, 0, left},
        {"the smaller one primary, listed second", {large, small}, 1, small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_overlay_state();
        sim::set_monitors(c.monitors, c.primary);
        const ScreenModel s = read_screen_model();
        EXPECT_EQ(text({s.origin_x, s.origin_y, s.width, s.height}), text(c.want));
        // Each anchor and the farthest slot.
        for (const char* anchor : kAnchors)
            EXPECT_TRUE(inside(compute_hud_rect(anchor, false, 1.0).physical(), c.want)) << anchor;
        LAYOUT_ACTIVE.store(true);
        store_layout_slot("hud", Json{{"layout", {{"xPct", 92}, {"yPct", 92}}}});
        EXPECT_TRUE(inside(compute_hud_rect("top-left", false, 1.0).physical(), c.want));
        LAYOUT_ACTIVE.store(false);

        // The recipe window centred, the layout editor over the whole monitor.
        ASSERT_TRUE(vdr_crafting_open(app(), Json{{"visible", true}}).ok());
        ASSERT_TRUE(vdr_layout_editor_open(app(), Json::object()).ok());
        sim::advance(200);
        const Rect recipe{c.want.x + (c.want.width - 1280) / 2, c.want.y + (c.want.height - 900) / 2, 1280, 900};
        EXPECT_EQ(rect_of(kCraftingWindow), text(recipe));
        EXPECT_EQ(rect_of(kLayoutEditorWindow), text(c.want));
        ASSERT_TRUE(vdr_crafting_close(app()).ok());
        ASSERT_TRUE(vdr_layout_editor_close(app()).ok());
        sim::advance(100);
    }
}

TEST_F(Screen, AToolkitScaleAloneScalesPlacementsAsItScalesWindows) {
    // A 3840 x 2160 monitor at twice the logical pixel, by GDK_SCALE alone, by
    // Xft.dpi alone, and by both.
    struct Case { const char* what; std::uint32_t dpi; int toolkit_scale; };
    const Case cases[] = {{"GDK_SCALE=2", 0, 2}, {"Xft.dpi 192", 192, 1}, {"both", 192, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_overlay_state();
        sim::set_screen({0, 0, 3840, 2160}, c.dpi);
        sim::set_toolkit_scale(c.toolkit_scale);
        sim::clear_ops();

        // 600 x 740 logical at the right middle, margin 32.
        const HudRect hud = compute_hud_rect("right-middle", false, 1.0);
        EXPECT_EQ(text(hud.physical()), "2608,340 1200x1480");

        // The tracker's window takes 340 x 560 logical pixels, 680 x 1120 physical,
        // which is where its native placement puts it.
        ASSERT_TRUE(vdr_crafting_tracked_publish(app(), Json{{"visible", true}, {"position", "lower-right"}}).ok());
        sim::advance(40);
        ASSERT_FALSE(sim::ops_of(OpKind::Size).empty());
        EXPECT_EQ(sim::ops_of(OpKind::Size).back().detail, "[340.0,560.0]");
        EXPECT_EQ(last_detail(OpKind::NativePlace), "3128,1008 680x1120");
        EXPECT_EQ(rect_of(kTrackerWindow), "3128,1008 680x1120");

        // The layout editor: 1920 x 1080 logical, the whole 3840 x 2160 monitor.
        const auto editor = layout_editor_options(app(), read_screen_model());
        ASSERT_TRUE(editor.inner_size.has_value());
        EXPECT_EQ((*editor.inner_size)[0], 1920);
        EXPECT_EQ((*editor.inner_size)[1], 1080);
        ASSERT_TRUE(vdr_crafting_tracked_publish(app(), Json{{"visible", false}}).ok());
        sim::advance(1000);
    }
}

TEST_F(Screen, EveryOverlayFitsTheScreenWhateverSizeItsSettingAsks) {
    // A laptop's screen, and 1080 rows at 144 DPI, where the HUD at its default
    // size 1.2 alone asks for 888 and 1332 rows.
    struct Case { const char* what; Rect screen; std::uint32_t dpi; };
    const Case cases[] = {
        {"1366 x 768", {0, 0, 1366, 768}, 96},
        {"1920 x 1080 at 144 DPI", {0, 0, 1920, 1080}, 144},
        {"1366 x 768 at 144 DPI", {0, 0, 1366, 768}, 144},
        {"1366 x 768 at 144 DPI, left of the origin", {-1366, 0, 1366, 768}, 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_overlay_state();
        sim::set_screen(c.screen, c.dpi);
        const double d = c.dpi / 96.0;
        const ScreenModel screen = read_screen_model();
        for (const double scale : {1.2, 1.6}) {
            for (const char* anchor : kAnchors) {
                SCOPED_TRACE(std::string(anchor) + " at " + std::to_string(scale));
                for (const bool compact : {false, true}) {
                    const HudRect hud = compute_hud_rect(anchor, compact, scale);
                    EXPECT_TRUE(inside(hud.physical(), c.screen)) << text(hud.physical());
                    EXPECT_EQ(physical_length(hud.logical_height, d), hud.height);
                }
                EXPECT_TRUE(inside(compute_tracker_rect(anchor, scale, screen).physical(), c.screen));
            }
        }
        // What still fits keeps its size and its place.
        const HudRect compact = compute_hud_rect("right-middle", true, 1.0);
        EXPECT_EQ(compact.logical_width, 520);
        EXPECT_EQ(compact.height, physical_length(128, d));

        // The windows themselves, at the largest sizes, at their anchors, centred
        // and at the layout editor's farthest slots.
        for (const bool slots : {false, true}) {
            SCOPED_TRACE(slots ? "at slots" : "at anchors");
            LAYOUT_ACTIVE.store(slots);
            const Json far = {{"xPct", 92}, {"yPct", 92}};
            sim::clear_ops();
            ASSERT_TRUE(vdr_overlay_publish(app(), Json{{"visible", true}, {"scale", 1.6}, {"position", "top-left"},
                                                        {"layout", far}})
                            .ok());
            ASSERT_TRUE(vdr_crafting_tracked_publish(
                            app(), Json{{"visible", true}, {"scale", 1.6}, {"position", "top-left"}, {"layout", far}})
                            .ok());
            ASSERT_TRUE(vdr_map_open(app(), Json{{"visible", true}, {"scale", 1.6}, {"layout", far}}).ok());
            ASSERT_TRUE(vdr_crafting_open(app(), Json{{"visible", true}, {"layout", far}}).ok());
            ASSERT_TRUE(vdr_afk_banner_publish(app(), Json{{"visible", true}, {"style", "banner"}}).ok());
            ASSERT_TRUE(vdr_mox_toast_publish(app(), Json{{"visible", true}, {"message", "new"}}).ok());
            ASSERT_TRUE(vdr_layout_editor_open(app(), Json::object()).ok());
            sim::advance(5000);
            for (const OverlayWindow* w : {&kOpsHudWindow, &kTrackerWindow, &kMiniMapWindow, &kCraftingWindow,
                                           &kAfkBannerWindow, &kMoxToastWindow, &kLayoutEditorWindow}) {
                SCOPED_TRACE(std::string(w->label));
                ASSERT_TRUE(fake(*w));
                EXPECT_TRUE(inside(fake(*w)->rect, c.screen)) << rect_of(*w);
                // The size the layer gives the window holds no more than the screen either.
                for (const auto& op : sim::ops_of(OpKind::Size)) {
                    if (op.target != w->label) continue;
                    const Json size = Json::parse(op.detail);
                    EXPECT_LE(physical_length(size[0].get<double>(), d), c.screen.width) << op.detail;
                    EXPECT_LE(physical_length(size[1].get<double>(), d), c.screen.height) << op.detail;
                }
            }
            // A step of the recipe window keeps it on the screen too.
            const auto stepped = vdr_crafting_nudge(app(), 0, 400);
            ASSERT_TRUE(stepped.ok());
            EXPECT_TRUE(inside(fake(kCraftingWindow)->rect, c.screen)) << rect_of(kCraftingWindow);
            // The editor is built at its size.
            const auto editor = layout_editor_options(app(), read_screen_model());
            EXPECT_LE(physical_length((*editor.inner_size)[0], d), c.screen.width);
            EXPECT_LE(physical_length((*editor.inner_size)[1], d), c.screen.height);

            ASSERT_TRUE(vdr_layout_editor_close(app()).ok());
            sim::advance(1000);
        }
        LAYOUT_ACTIVE.store(false);
    }
}

}  // namespace
