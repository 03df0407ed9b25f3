// The layout editor window on the simulated desktop: its size over the whole
// primary monitor, its build options, and its life from open to close.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/overlay/layout_editor/commands.hpp"
#include "lib/overlay/layout_editor/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// The tests compare this object's dump with what the page receives, so a field lost or altered on
// the way fails them. The commit test also reuses its slots as the page's own answer.
const Json kPayload = {{"profileName", "Default"},
                       {"slots", {{"hud", {{"xPct", 71}, {"yPct", 19}}}}},
                       {"enabled", {{"hud", true}, {"crafting", true}, {"tracker", false}, {"minimap", true}}}};

struct LayoutEditor : vdr::testing::OverlayTest {
    // Picks out of the recorded ops the payload events sent to the editor, oldest first. The
    // prefix ends in a space, so an event whose name merely begins the same way does not match,
    // and each line returned still carries its full payload for comparison.
    std::vector<std::string> edit_events() {
        std::vector<std::string> out;
        for (auto& line : ops_of_kinds({OpKind::Emit}))
            if (line.rfind("emit vdr-layout-editor vdr-layout-edit ", 0) == 0) out.push_back(line);
        return out;
    }
};

// One monitor and what the editor must make of it. The screen is in physical pixels, and the
// logical size is the physical one divided by dpi / 96.
struct ScreenCase {
    vdr::native::Rect screen;
    std::uint32_t dpi;
    double logical_width, logical_height;
    const char* placed;  // the native placement
};

TEST_F(LayoutEditor, CoversThePrimaryMonitorAtEveryScale) {
    // At 120 DPI the factor is 1.25, so 2560 x 1440 becomes 2048 x 1152 logical while the native
    // placement stays in physical pixels. At 24 DPI the plain factor would be 0.25; raised to 0.5
    // it turns 1920 x 1080 into 3840 x 2160.
    const ScreenCase cases[] = {
        {{0, 0, 1920, 1080}, 96, 1920, 1080, "0,0 1920x1080"},
        {{0, 0, 2560, 1440}, 120, 2048, 1152, "0,0 2560x1440"},
        // A factor of 2 gives 640 x 360: the screen holds no more.
        {{0, 0, 1280, 720}, 192, 640, 360, "0,0 1280x720"},
        // Reported smaller than 800 x 600: treated as 800 x 600.
        {{0, 0, 640, 480}, 96, 800, 600, "0,0 800x600"},
        // A DPI of 24 gives the floored factor 0.5.
        {{0, 0, 1920, 1080}, 24, 3840, 2160, "0,0 1920x1080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placed + std::string(" @") + std::to_string(c.dpi));
        sim::set_screen(c.screen, c.dpi);
        // Drops the ops of the case before, so that the two placements counted below belong to
        // this open alone.
        sim::clear_ops();
        ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
        // Open only schedules the work, so time has to pass before there is a window to look at.
        sim::advance(200);

        // The options are worked out anew from the same screen. They give the logical size, while
        // the recorded placements below give the physical one.
        const auto o = layout_editor_options(app(), read_screen_model());
        ASSERT_TRUE(o.inner_size.has_value());
        EXPECT_EQ((*o.inner_size)[0], c.logical_width);
        EXPECT_EQ((*o.inner_size)[1], c.logical_height);
        // Placed once by the build and once more by the show.
        const auto placed = sim::ops_of(OpKind::NativePlace);
        // A fatal check, because with no placement at all the loop below would pass without
        // comparing anything.
        ASSERT_EQ(placed.size(), 2u);
        for (auto& op : placed) {
            EXPECT_EQ(op.target, "Screen Layout");
            EXPECT_EQ(op.detail, c.placed);
        }
        // Each case has to end without a window, or the next open would reuse this one instead of
        // building for the new screen. The close takes effect once the clock moves on.
        ASSERT_TRUE(vdr_layout_editor_close(app()).ok());
        sim::advance(10);
        EXPECT_FALSE(exists(kLayoutEditorWindow));
    }
}

// Nothing is opened here: the options follow from the app and the screen model alone, so they can
// be checked without a window.
TEST_F(LayoutEditor, IsBuiltVisibleFocusedInTheTaskbarAndSeeThrough) {
    const auto o = layout_editor_options(app(), read_screen_model());
    EXPECT_EQ(o.label, "vdr-layout-editor");
    EXPECT_EQ(o.page, "layout.html");
    EXPECT_EQ(o.title, "Screen Layout");
    EXPECT_TRUE(o.visible);
    EXPECT_TRUE(o.focused);
    EXPECT_FALSE(o.skip_taskbar);
    EXPECT_TRUE(o.always_on_top);
    EXPECT_TRUE(o.transparent);
    EXPECT_FALSE(o.decorations);
    EXPECT_FALSE(o.resizable);
    // The position is optional, so its presence is checked before it is read. It is the origin of
    // the fixture's monitor, 0,0.
    ASSERT_TRUE(o.position.has_value());
    EXPECT_EQ((*o.position)[0], 0);
    EXPECT_EQ((*o.position)[1], 0);
}

TEST_F(LayoutEditor, OpenHandsThePayloadOverThenShowsAndFocuses) {
    ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
    // After 39 ms the deferred work has not run yet. The further 100 ms cover the build, the show
    // and the loading of the page.
    sim::advance(39);
    EXPECT_FALSE(exists(kLayoutEditorWindow));
    sim::advance(100);
    ASSERT_TRUE(exists(kLayoutEditorWindow));
    EXPECT_EQ(edit_events(), (std::vector<std::string>{"emit vdr-layout-editor vdr-layout-edit " + kPayload.dump()}));
    // The payload goes out twice, as an event and as a publish script. Exactly one script may run
    // for a single open.
    EXPECT_EQ(count_of(OpKind::Eval, vdr::testing::publish_script_start(kLayoutEditorWindow)), 1u);
    // The show and the focus; the event, then the publish, reach the page once it
    // has loaded.
    auto steps = ops_of_kinds({OpKind::Emit, OpKind::Eval, OpKind::Show, OpKind::Focus});
    // Only the first four steps are fixed, so more may follow. The check is fatal because the
    // lines below index into the list.
    ASSERT_GE(steps.size(), 4u);
    // The window is shown and focused without waiting for its page, which is why both steps are
    // recorded ahead of the event and the script.
    EXPECT_EQ(steps[0], "show vdr-layout-editor");
    EXPECT_EQ(steps[1], "focus vdr-layout-editor");
    EXPECT_EQ(steps[2].rfind("emit vdr-layout-editor", 0), 0u);
    EXPECT_EQ(steps[3].rfind("eval vdr-layout-editor", 0), 0u);
    // The editor has to take the mouse, so the one call recorded turns click-through off and none
    // turns it on.
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}),
              (std::vector<std::string>{"ignore_cursor vdr-layout-editor false"}));
}

TEST_F(LayoutEditor, Lifecycle) {
    // A case is a small script run against one simulated clock. As 0 and 1 are taken by close and
    // open, the shortest wait a script can ask for is 2 ms.
    struct Step {
        const char* what;
        std::vector<int> script;  // 1 open, 0 close, n > 1 advance n ms
        std::size_t builds, events;
        bool open_at_end;
    };
    // The third case traced: open at 0 ms, close at 20 ms, then 200 ms more. The close comes
    // before the deferred build is due, so there are no builds, no events and no window, even long
    // afterwards.
    const Step cases[] = {
        {"open, open again: one window, two events", {1, 100, 1, 100}, 1, 2, true},
        {"open, close, open: a new window, two events", {1, 100, 0, 10, 1, 100}, 2, 2, true},
        {"open, then close within 40 ms: nothing comes up", {1, 20, 0, 200}, 0, 0, false},
        {"close without an editor: nothing", {0, 100}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds and events are counted per case, so the closing steps of the case before must not
        // be in the list.
        sim::clear_ops();
        for (int s : c.script) {
            if (s == 1) ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
            else if (s == 0) ASSERT_TRUE(vdr_layout_editor_close(app()).ok());
            else sim::advance(static_cast<std::uint64_t>(s));
        }
        EXPECT_EQ(count_of(OpKind::Build), c.builds);
        EXPECT_EQ(edit_events().size(), c.events);
        EXPECT_EQ(exists(kLayoutEditorWindow), c.open_at_end);
        // Closes whatever the script left open, so that the next case starts without a window. It
        // is harmless after the cases that end closed, since a close without an editor also
        // returns ok.
        ASSERT_TRUE(vdr_layout_editor_close(app()).ok());
        sim::advance(10);
    }
}

TEST_F(LayoutEditor, ASecondOpenHandsTheNewPayloadToTheSameWindow) {
    // A changed copy, so the dumps of the two payloads differ and the last event shows which of
    // them was sent.
    Json second = kPayload;
    second["profileName"] = "Raid";
    ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
    sim::advance(100);
    ASSERT_TRUE(vdr_layout_editor_open(app(), second).ok());
    sim::advance(100);
    EXPECT_EQ(count_of(OpKind::Build), 1u);
    // The latest event must carry the second payload in full, not a mix with the first or a repeat
    // of it.
    EXPECT_EQ(edit_events().back(), "emit vdr-layout-editor vdr-layout-edit " + second.dump());
}

TEST_F(LayoutEditor, ThePagesEventGoesOutBeforeItsWindowCloses) {
    ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
    sim::advance(100);
    // Forgets the steps of the opening, leaving only what the page itself sets off.
    sim::clear_ops();
    const Json commit = {{"kind", "emit"},
                         {"event", "vdr-layout-commit"},
                         {"payload", {{"slots", kPayload["slots"]}, {"saveAsName", nullptr}}}};
    // The page sends its commit and asks for the close back to back, with no pump in between. This
    // is the tight case: were the close to overtake the event, the window would be gone before its
    // result went out.
    auto emitted = sim::page_post("vdr-layout-editor", commit.dump());
    auto closed = sim::page_invoke("vdr-layout-editor", "vdr_layout_editor_close");
    sim::pump();
    // The replies are read only after the pump, which lets both requests finish.
    EXPECT_TRUE(emitted->ok);
    EXPECT_TRUE(closed->ok);
    const auto steps = ops_of_kinds({OpKind::EmitAll, OpKind::Close});
    ASSERT_EQ(steps.size(), 2u);
    // The commit goes to all windows rather than to one label, and it must stand before the close
    // in the list.
    EXPECT_EQ(steps[0].rfind("emit_all * vdr-layout-commit", 0), 0u) << steps[0];
    EXPECT_EQ(steps[1], "close vdr-layout-editor");
    EXPECT_FALSE(exists(kLayoutEditorWindow));
}

TEST_F(LayoutEditor, AFailedBuildIsLoggedAndTheWaitGivesUp) {
    // Makes each build under this label fail. The open below still returns ok, because it has
    // returned before the build is tried.
    sim::fail_builds("vdr-layout-editor", true);
    ASSERT_TRUE(vdr_layout_editor_open(app(), kPayload).ok());
    // Long enough for the deferral and the whole wait for a window that never comes.
    sim::advance(10'200);
    EXPECT_FALSE(exists(kLayoutEditorWindow));
    const auto lines = log_lines();
    // The whole log is compared, so the failure and the end of the wait are each reported once and
    // nothing else is written.
    EXPECT_EQ(lines, (std::vector<std::string>{"create layout editor: FAILED", "layout_editor: missing after wait"}));
}

}  // namespace
