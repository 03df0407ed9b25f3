// Overlays owned by the game's window on the simulated desktop, which keeps them
// above it also while it is fullscreen and focused: from when its window appears,
// through a restart with a new window, until it is gone; and what the desktop
// refuses of an owner.
#include <gtest/gtest.h>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/toast/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::native::WindowId;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct AboveGame : vdr::testing::OverlayTest {
    static WindowId start_game(std::uint32_t pid, const std::string& title = "Voidreach",
                               const std::string& path = "C:\\Games\\Voidreach\\Voidreach.exe") {
        sim::FakeWindow f;
        f.title = title;
        f.pid = pid;
        f.image_path = path;
        f.visible = true;
        return sim::add_foreign_window(f);
    }
    void show_hud() {
        ASSERT_TRUE(vdr_overlay_publish(app(), {{"visible", true}}).ok());
        sim::advance(500);
        ASSERT_TRUE(exists(kOpsHudWindow));
    }
    void show_toast() {
        ASSERT_TRUE(vdr_mox_toast_publish(app(), {{"visible", true}, {"message", "Deal accepted"}}).ok());
        sim::advance(500);
        ASSERT_TRUE(exists(kMoxToastWindow));
    }
    WindowId owner_of(const OverlayWindow& w) { return fake(w)->owner; }
};

TEST_F(AboveGame, OverlaysFollowTheGameWindowFromItsStartThroughARestartUntilItQuits) {
    show_hud();
    EXPECT_EQ(owner_of(kOpsHudWindow), 0u);

    // The game starts after the overlays.
    const WindowId first = start_game(700);
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), first);
    // An overlay built while the game runs is owned by it from the start.
    show_toast();
    EXPECT_EQ(owner_of(kMoxToastWindow), first);

    // Restarted: its new window replaces the old one.
    sim::remove_foreign_window(first);
    const WindowId second = start_game(701);
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), second);
    EXPECT_EQ(owner_of(kMoxToastWindow), second);

    // Quit: plain keep-above again.
    sim::remove_foreign_window(second);
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), 0u);
    EXPECT_EQ(owner_of(kMoxToastWindow), 0u);
    EXPECT_TRUE(fake(kOpsHudWindow)->topmost);
}

TEST_F(AboveGame, AGameRunningBeforeTheFirstOverlayOwnsItAtItsBuild) {
    const WindowId game = start_game(700);
    show_hud();
    EXPECT_EQ(owner_of(kOpsHudWindow), game);
}

TEST_F(AboveGame, TheDesktopRefusesAnOwnerThatIsGoneOrTheWindowItself) {
    show_hud();
    const WindowId hud =
        vdr::platform::window_native_handle({&app(), std::string(kOpsHudWindow.label)}).value();
    // Not the game, so nothing else sets an owner meanwhile.
    const WindowId notes = start_game(700, "Notes", "/usr/bin/notes");
    sim::clear_ops();
    EXPECT_FALSE(vdr::native::window_set_owner(hud, hud));
    EXPECT_FALSE(vdr::native::window_set_owner(hud, 0x7fffff));
    EXPECT_FALSE(vdr::native::window_set_owner(0x7fffff, notes));
    EXPECT_TRUE(sim::ops_of(OpKind::NativeOwner).empty());
    EXPECT_EQ(owner_of(kOpsHudWindow), 0u);
    EXPECT_TRUE(vdr::native::window_set_owner(hud, notes));
    EXPECT_EQ(last_detail(OpKind::NativeOwner), std::to_string(notes));
}

}  // namespace
