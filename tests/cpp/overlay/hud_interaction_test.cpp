// Compact mode, the lock and the text input of the Ops HUD, and the AFK switch-off
// at exit.
#include <gtest/gtest.h>

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// The tests here look at what one command does to a HUD that is already open, or to none.
// open_hud() therefore waits until the delayed steps of the opening are over and clears the
// record, so that what follows belongs to the command under test. The window, the lock flag and
// the text-input flag are checked apart, because they can differ from each other.
struct HudInteraction : vdr::testing::OverlayTest {
    void open_hud(bool interactive = true) {
        ASSERT_TRUE(vdr_overlay_publish(app(), Json{{"visible", true}, {"interactive", interactive}}).ok());
        // Must come before the clearing: steps still pending would otherwise show up among the
        // operations of the command under test.
        sim::advance(4000);
        sim::clear_ops();
    }
};

// A window manager may read a window's focus hints only when it takes the window
// on (xfwm4 then keeps offering the focus to a window that took it on request),
// so an overlay built hidden refuses the focus before its first show, not only
// once placed.
TEST_F(HudInteraction, AnOverlayBuiltHiddenRefusesTheFocusBeforeItsFirstShow) {
    ASSERT_TRUE(vdr_mox_toast_publish(app(), Json{{"visible", true}, {"message", "Deal accepted"}}).ok());
    sim::advance(1000);
    const auto ops = sim::ops();
    // Gives the position of the first match, or the number of operations when there is none, so a
    // missing one sorts after everything that was recorded.
    auto first = [&ops](OpKind kind, std::string_view target) {
        return std::find_if(ops.begin(), ops.end(), [&](const sim::Op& op) {
                   return op.kind == kind && op.target == target;
               }) - ops.begin();
    };
    const auto shown = first(OpKind::Show, kMoxToastWindow.label);
    // Needed before the comparison below: without a show, "shown" would be the end of the list and
    // any refusal of the focus would come before it.
    ASSERT_LT(shown, std::ssize(ops));
    // Native operations go by the window's title and the toolkit's by its label, hence the two
    // different targets.
    EXPECT_LT(first(OpKind::NativeNoactivate, kMoxToastWindow.title), shown);
}

TEST_F(HudInteraction, CompactModeOpensAHiddenHudInTheRequestedForm) {
    // Stored before the window exists; the open has to take the anchor and the scale from here,
    // and the form from the command.
    store_hud_placement("lower-left", false, 1.2);
    ASSERT_TRUE(vdr_overlay_set_compact(app(), true).ok());
    // The flag is set at once, while the window follows 40 ms later.
    EXPECT_TRUE(HUD_VISIBLE.load());
    sim::advance(39);
    EXPECT_TRUE(sim::ops_of(OpKind::Build).empty());
    sim::advance(1);
    ASSERT_EQ(sim::ops_of(OpKind::Build).size(), 1u);
    // Visible and compact come from the command, anchor and scale from the stored placement.
    // Nothing set the lock or the opacity here, so they show their starting values, false and 100.
    const Json expected = {{"compact", true}, {"interactive", false}, {"opacity", 100},
                           {"position", "lower-left"}, {"scale", 1.2}, {"visible", true}};
    EXPECT_EQ(ops_of_kinds({OpKind::Emit}).at(0), "emit vdr-ops-hud vdr-ops-hud " + expected.dump());
    // The lower-left anchor keeps 16 pixels from the bottom too: 1080 - 154 - 16 = 910.
    EXPECT_EQ(sim::ops_of(OpKind::NativePlace).at(0).detail, "16,910 624x154");  // 520 x 128 times 1.2
    EXPECT_TRUE(HudPlacement.read({}).compact);

    sim::advance(4000);
    sim::clear_ops();
    ASSERT_TRUE(vdr_overlay_set_compact(app(), false).ok());
    sim::advance(100);
    // Growing keeps the bottom edge in place: 1080 - 888 - 16 = 176.
    EXPECT_EQ(sim::ops_of(OpKind::NativePlace).at(0).detail, "16,176 720x888");  // the full form, same anchor and scale
    EXPECT_FALSE(HudPlacement.read({}).compact);
}

TEST_F(HudInteraction, LockingEndsTheTextInputAndMakesTheHudClickThrough) {
    open_hud();
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    // Typing needs the keyboard, so the window accepts the focus during text input.
    EXPECT_FALSE(fake(kOpsHudWindow).value().noactivate);
    sim::clear_ops();
    ASSERT_TRUE(vdr_overlay_set_interactive(app(), false).ok());
    EXPECT_FALSE(HUD_TEXT_INPUT.load());
    EXPECT_FALSE(HUD_INTERACTIVE.load());
    EXPECT_TRUE(fake(kOpsHudWindow).value().noactivate);
    // The mouse is let through first, then the pages are told, and the HUD page also gets a
    // message of its own.
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor, OpKind::Emit, OpKind::EmitAll}),
              (std::vector<std::string>{"ignore_cursor vdr-ops-hud true",
                                        "emit_all * vdr-ops-hud-interactive {\"interactive\":false}",
                                        "emit vdr-ops-hud vdr-ops-hud {\"interactive\":false}"}));
}

TEST_F(HudInteraction, UnlockingDuringTextInputSkipsTheNoActivateRestyle) {
    open_hud(false);
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    sim::clear_ops();
    // Unlocking normally also makes the window refuse the focus. During text input that would take
    // the keyboard from the field being typed in, so just the mouse setting may change.
    ASSERT_TRUE(vdr_overlay_set_interactive(app(), true).ok());
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}), (std::vector<std::string>{"ignore_cursor vdr-ops-hud false"}));
    // Checks that the style was not touched at all; a restyle undone at once would leave the same
    // final state.
    EXPECT_TRUE(sim::ops_of(OpKind::NativeNoactivate).empty());
    EXPECT_FALSE(fake(kOpsHudWindow).value().noactivate);
}

TEST_F(HudInteraction, TextInputUnlocksAndTakesFocusAndItsEndRestoresTheLock) {
    open_hud(false);
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    // Text input has to unlock a HUD that was opened locked, or the field could not be clicked.
    EXPECT_TRUE(HUD_INTERACTIVE.load());
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor, OpKind::Focus}),
              (std::vector<std::string>{"ignore_cursor vdr-ops-hud false", "focus vdr-ops-hud"}));
    sim::clear_ops();
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), false).ok());
    // The end of text input follows the lock flag as it is now. The flag was raised when the input
    // began, so the mouse still reaches the HUD, while the focus is refused again.
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}), (std::vector<std::string>{"ignore_cursor vdr-ops-hud false"}));
    EXPECT_TRUE(fake(kOpsHudWindow).value().noactivate);

    // Set directly rather than through the command, which would change the window itself. Ending
    // the input must then make the HUD click-through from the flag alone.
    HUD_INTERACTIVE.store(false);
    sim::clear_ops();
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), false).ok());
    EXPECT_EQ(ops_of_kinds({OpKind::IgnoreCursor}), (std::vector<std::string>{"ignore_cursor vdr-ops-hud true"}));
    // Ending the input applies the lock to the window without announcing it to the pages.
    EXPECT_TRUE(sim::ops_of(OpKind::EmitAll).empty());
}

TEST_F(HudInteraction, WithoutAHudWindowTheLockStillTellsThePagesAndTextInputChangesNoLock) {
    ASSERT_TRUE(vdr_overlay_set_interactive(app(), true).ok());
    // The flag matters to other pages as well, so the broadcast goes out although there is no
    // window to change.
    EXPECT_EQ(ops_of_kinds({OpKind::EmitAll}),
              (std::vector<std::string>{"emit_all * vdr-ops-hud-interactive {\"interactive\":true}"}));
    HUD_INTERACTIVE.store(false);
    ASSERT_TRUE(vdr_overlay_set_text_input(app(), true).ok());
    // The wish for text input is remembered, but without a window the lock stays as it was.
    EXPECT_TRUE(HUD_TEXT_INPUT.load());
    EXPECT_FALSE(HUD_INTERACTIVE.load());
}

TEST_F(HudInteraction, AfkForceOffHidesAnExistingBanner) {
    // Without a banner window the broadcast is the one message sent, and no script is evaluated.
    afk_force_off(app());
    EXPECT_EQ(ops_of_kinds({OpKind::EmitAll, OpKind::Emit, OpKind::Eval}),
              (std::vector<std::string>{"emit_all * vdr-afk-force-off {}"}));
    // Built straight through the platform layer, without a publish, so the switch-off has to find
    // the window by its label and not through an earlier show.
    vdr::platform::WindowOptions o;
    o.label = "vdr-afk-banner";
    o.page = "afk-banner.html";
    o.title = "AFK";
    ASSERT_TRUE(vdr::platform::build_window(app(), o).ok());
    sim::pump();
    sim::clear_ops();
    afk_force_off(app());
    // No status was ever published, so the switch-off makes up a complete one itself, with a
    // message and a style, and visible set to false.
    const Json hidden = {{"message", "PLAYER IS CURRENTLY AFK"}, {"style", "banner"}, {"visible", false}};
    auto ops = ops_of_kinds({OpKind::EmitAll, OpKind::Emit, OpKind::NativeHide, OpKind::Hide});
    // The broadcast comes before anything is done to the window, and the page gets its hidden
    // status before the window is hidden natively and by the toolkit.
    EXPECT_EQ(ops, (std::vector<std::string>{"emit_all * vdr-afk-force-off {}",
                                             "emit vdr-afk-banner vdr-afk-banner " + hidden.dump(),
                                             "native_hide AFK", "hide vdr-afk-banner"}));
    EXPECT_EQ(sim::ops_of(OpKind::Eval).size(), 1u);
}

}  // namespace
