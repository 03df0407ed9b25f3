// Overlays owned by the game's window on the simulated desktop, which keeps them
// above it also while it is fullscreen and focused: from when its window appears,
// through a restart with a new window, a remap and a restart that reuses its id,
// until it is gone; only the game's own program owns them; and what the desktop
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
    // Whether the desktop keeps the overlay above that window as it manages it
    // now: owned by it, and told so since the manager last took it on.
    bool kept_above(const OverlayWindow& w, WindowId game) {
        const auto f = fake(w);
        const auto g = sim::fake_window(game);
        return f && g && f->owner == game && f->owner_round == g->managed_round;
    }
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

TEST_F(AboveGame, TheSameWindowIdTakenOnAnewIsToldAgainWithinASecond) {
    const WindowId game = start_game(700);
    show_hud();
    show_toast();
    ASSERT_TRUE(kept_above(kOpsHudWindow, game));

    // A mode switch: the game unmaps and maps its window again.
    sim::remap_foreign_window(game);
    sim::advance(1000);
    EXPECT_TRUE(kept_above(kOpsHudWindow, game));
    EXPECT_TRUE(kept_above(kMoxToastWindow, game));

    // A quick restart whose new window gets the old one's id.
    sim::remove_foreign_window(game);
    sim::FakeWindow again;
    again.id = game;
    again.title = "Voidreach";
    again.pid = 702;
    again.image_path = "C:\\Games\\Voidreach\\Voidreach.exe";
    again.visible = true;
    ASSERT_EQ(sim::add_foreign_window(again), game);
    sim::advance(1000);
    EXPECT_TRUE(kept_above(kOpsHudWindow, game));
    EXPECT_TRUE(kept_above(kMoxToastWindow, game));
}

TEST_F(AboveGame, OnlyTheGamesProgramOwnsTheOverlaysNotAWindowNamedAfterIt) {
    show_hud();
    const WindowId browser = start_game(800, "Voidreach wiki - Web Browser", "/usr/lib/browser/browser");
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), 0u);
    // The user minimises the browser, then takes it to another desktop: the HUD
    // stays where it is.
    sim::minimise_foreign_window(browser);
    sim::move_foreign_window_to_desktop(browser, 1);
    EXPECT_FALSE(fake(kOpsHudWindow)->minimised);
    EXPECT_EQ(fake(kOpsHudWindow)->desktop, 0);

    // The game itself, its window on top of the browser's.
    const WindowId game = start_game(801);
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), game);
    // Minimised, the game takes the HUD along; when it quits so, the HUD is back.
    sim::minimise_foreign_window(game);
    sim::move_foreign_window_to_desktop(game, 1);
    ASSERT_TRUE(fake(kOpsHudWindow)->minimised);
    sim::remove_foreign_window(game);
    sim::advance(1000);
    EXPECT_EQ(owner_of(kOpsHudWindow), 0u);
    EXPECT_FALSE(fake(kOpsHudWindow)->minimised);
    EXPECT_EQ(fake(kOpsHudWindow)->desktop, 0);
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
