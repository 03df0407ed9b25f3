// The command on the simulated desktop: which window is chosen, when it counts
// as focused, and the four key events at their exact virtual times.
#include "lib/keys/wipe_visor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native.hpp"
#include "platform/sim/sim.hpp"

namespace vdr::keys {
namespace {

// The executable alone makes a window the game's: the cases below pair this path with the title
// "Untitled" and still expect that window to be chosen.
const std::string kGamePath = "C:\\Games\\Voidreach\\Voidreach.exe";

// Gives a visible, ordinary window; tests that need a hidden, owned or refusing one change the
// returned copy before adding it. Without an image path only the title is left to judge by.
sim::FakeWindow window(std::string title, std::uint32_t pid, std::string image_path = {}) {
    sim::FakeWindow w;
    w.title = std::move(title);
    w.pid = pid;
    w.image_path = std::move(image_path);
    w.visible = true;
    return w;
}

// The time is relative to the start of the test, so expected lists hold whatever value the virtual
// clock starts from. The defaulted comparison covers all three fields.
struct Key {
    std::string key;
    std::string action;
    std::uint64_t after_ms;
    bool operator==(const Key&) const = default;
};

class WipeVisor : public ::testing::Test {
protected:
    void SetUp() override {
        sim::start();
        t0_ = sim::now();
    }
    void TearDown() override { sim::stop(); }

    // Times are measured from t0_, which SetUp reads once. Tests that restart the desktop in a
    // loop therefore do not use this list; they check the foreground window or that no key was
    // sent.
    std::vector<Key> keys() const {
        std::vector<Key> out;
        for (const auto& op : sim::ops_of(sim::OpKind::Key)) out.push_back({op.target, op.detail, op.at_ms - t0_});
        return out;
    }

    std::uint64_t t0_ = 0;
};

// Alt encloses the x: 120 ms pass before the first press, 60 ms until x goes down, 100 ms while it
// is held and 50 ms until Alt is released, 330 ms in all.
const std::vector<Key> kWipeVisorKeys = {
    {"Alt_L", "down", 120},
    {"x", "down", 180},
    {"x", "up", 280},
    {"Alt_L", "up", 330},
};

// Notes is added last and so lies above the game, which the command has to bring to the front
// itself.
TEST_F(WipeVisor, TypesLeftAltXIntoTheGameWithItsPauses) {
    const auto game = sim::add_foreign_window(window("Voidreach", 700, kGamePath));
    sim::add_foreign_window(window("Notes", 701, "/usr/bin/notes"));
    const Status answer = vdr_send_wipe_visor();
    EXPECT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(native::foreground_window(), game);
    EXPECT_EQ(keys(), kWipeVisorKeys);
}

// The chosen index counts from the bottom of the stack, so 0 is the lowest window.
struct ChoiceCase {
    const char* what;
    std::vector<sim::FakeWindow> bottom_first;  // the last one added is topmost
    std::size_t chosen;
};

// A match by executable beats a match by title even from below, hence index 0 in the first case.
// Equal scores go to the topmost window, hence index 1 in the next two, where neither the capitals
// of VOIDREACH nor the longer "Voidreach settings" changes the score. In the last case the
// launcher's path earns nothing, but the title still does, and Notes has neither.
TEST_F(WipeVisor, ChoosesTheBestScoreThenTheTopmost) {
    const ChoiceCase cases[] = {
        {"executable below a game title",
         {window("Untitled", 700, kGamePath), window("Voidreach", 701, "/usr/bin/notes")},
         0},
        {"two game titles",
         {window("Voidreach", 700), window("VOIDREACH", 701)},
         1},
        {"two windows of the game process",
         {window("Voidreach", 700, kGamePath), window("Voidreach settings", 700, kGamePath)},
         1},
        {"launcher executable judged by its title",
         {window("Voidreach", 700, "C:\\Games\\Launcher\\Voidreach.exe"), window("Notes", 701, "/usr/bin/notes")},
         0},
    };
    for (const auto& c : cases) {
        // SetUp has already started a desktop, so each case stops the current one first; the last
        // one is left running for TearDown.
        sim::stop();
        sim::start();
        std::vector<native::WindowId> ids;
        for (const auto& w : c.bottom_first) ids.push_back(sim::add_foreign_window(w));
        EXPECT_TRUE(vdr_send_wipe_visor().ok()) << c.what;
        EXPECT_EQ(native::foreground_window(), ids[c.chosen]) << c.what;
    }
}

struct RefusalCase {
    const char* what;
    std::vector<sim::FakeWindow> windows;
    std::string failure;
};

// The two failures mark two stages: voidreach_not_found when no window qualifies,
// voidreach_not_focused when one was chosen but did not come to the front. Both must come before
// any key and before any virtual time has passed.
TEST_F(WipeVisor, RefusesWithoutTypingAKey) {
    auto hidden = window("Voidreach", 700, kGamePath);
    hidden.visible = false;
    auto owned = window("Voidreach", 700, kGamePath);
    owned.owner = 0x999;
    auto refusing = window("Voidreach", 700, kGamePath);
    refusing.accepts_focus = false;
    const RefusalCase cases[] = {
        {"no windows at all", {}, "voidreach_not_found"},
        {"only other programs", {window("Notes", 701, "/usr/bin/notes"), window("Voidreach Launcher", 702)},
         "voidreach_not_found"},
        {"hidden and owned game windows", {hidden, owned}, "voidreach_not_found"},
        {"this program's own panel", {window("Voidreach Divirura", native::current_process_id())}, "voidreach_not_found"},
        {"the game refuses the focus", {refusing}, "voidreach_not_focused"},
    };
    for (const auto& c : cases) {
        sim::stop();
        sim::start();
        const auto before = sim::now();
        for (const auto& w : c.windows) sim::add_foreign_window(w);
        const Status answer = vdr_send_wipe_visor();
        EXPECT_FALSE(answer.ok()) << c.what;
        EXPECT_EQ(answer.error(), c.failure) << c.what;
        EXPECT_TRUE(sim::ops_of(sim::OpKind::Key).empty()) << c.what;
        EXPECT_EQ(sim::now(), before) << c.what << ": slept before refusing";
    }
}

// The panel belongs to this very process and its title begins with the game's name. As the game
// refuses the focus, the panel stays in front, and it must not pass for the game there.
TEST_F(WipeVisor, OwnPanelInTheForegroundIsNotTheGame) {
    auto refusing = window("Voidreach", 700, kGamePath);
    refusing.accepts_focus = false;
    sim::add_foreign_window(refusing);
    const auto panel = sim::add_foreign_window(window("Voidreach Divirura", native::current_process_id()));
    sim::set_foreground(panel);
    const Status answer = vdr_send_wipe_visor();
    EXPECT_EQ(answer.error(), "voidreach_not_focused");
    EXPECT_TRUE(sim::ops_of(sim::OpKind::Key).empty());
}

// The untitled window scores higher by its executable but refuses the focus. The focus check asks
// only whether the window in front counts as the game, so the titled one satisfies it, and the
// keys keep their usual times.
TEST_F(WipeVisor, AnyGameWindowInTheForegroundWillDo) {
    auto refusing = window("Untitled", 700, kGamePath);
    refusing.accepts_focus = false;
    sim::add_foreign_window(refusing);
    const auto titled = sim::add_foreign_window(window("Voidreach", 701));
    sim::set_foreground(titled);
    EXPECT_TRUE(vdr_send_wipe_visor().ok());
    EXPECT_EQ(keys(), kWipeVisorKeys);
}

// The check for keystrokes has to come before the focus is moved: Notes must still be in front
// after the refusal.
TEST_F(WipeVisor, WithoutKeystrokesTheGameIsLeftAlone) {
    sim::add_foreign_window(window("Voidreach", 700, kGamePath));
    const auto notes = sim::add_foreign_window(window("Notes", 701, "/usr/bin/notes"));
    sim::set_foreground(notes);
    sim::set_keys_available(false);
    EXPECT_EQ(vdr_send_wipe_visor().error(), "keystrokes_unavailable");
    EXPECT_EQ(native::foreground_window(), notes);
    EXPECT_TRUE(sim::ops_of(sim::OpKind::Key).empty());
}

}  // namespace
}  // namespace vdr::keys
