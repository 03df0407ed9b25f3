/*
 * Checks the rules that decide whether a window belongs to the game, from the program's path and
 * the window's title. The first tests try each rule alone on tables of strings; the next ones go
 * through the scoring, which takes the path as a value and the title as a callback, so that a test
 * can see whether the title was read at all. The last test picks one window out of a list by its
 * program, its process, its owner and the window known before. Each expectation carries its row's
 * text, so a failure names the case.
 */
#include "lib/keys/game_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/keys/game_window.hpp"
#include "platform/native.hpp"

namespace vdr::keys {
namespace {

// Lower-casing that handles ASCII alone would leave this sign as it is, and the rows that spell
// "KVL" with it would slip past the rule.
const std::string kKelvin = "\xE2\x84\xAA";  // U+212A KELVIN SIGN, lower-cases to "k"
// One character, two UTF-16 units and four UTF-8 bytes, so a length rule gives a different answer
// for each way of counting.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct PathCase {
    std::string path;
    bool game;
};

// Both slashes separate folders, even mixed in one path, and case is ignored. The file name must
// match whole, so a prefix or an added extension fails. A game executable is still refused beneath
// certain launcher folders.
TEST(GameRules, ProcessPathRule) {
    const PathCase cases[] = {
        {"C:\\Games\\Voidreach\\Voidreach.exe", true},
        {"C:\\GAMES\\VOIDREACH\\VOIDREACH.EXE", true},
        {"/home/pilot/.wine/drive_c/Games/Voidreach/voidreach.exe", true},
        {"Z:\\home\\pilot/Games\\Voidreach.exe", true},
        {"C:\\Games\\MyLauncher\\Voidreach.exe", true},  // only a folder named exactly "launcher" counts
        {"C:\\Games\\Launcher\\Voidreach.exe", false},
        {"/opt/LAUNCHER/bin/Voidreach.exe", false},
        {"C:\\Program Files\\KVL Launcher\\Voidreach.exe", false},
        {"C:\\Program Files\\kvl launcher.d\\Voidreach.exe", false},
        {"C:\\Program Files\\" + kKelvin + "VL Launcher\\Voidreach.exe", false},
        {"C:\\Games\\Voidreach\\Launcher.exe", false},
        {"C:\\Games\\Voidreach\\NotVoidreach.exe", false},
        {"C:\\Games\\Voidreach\\Voidreach.exe.bak", false},
        {"Voidreach.exe", false},  // no folder before the name
        {"/usr/bin/wine64-preloader", false},
        {"/games/Voidreach\xFF/Voidreach.exe", false},  // not UTF-8
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_game_process_path(c.path), c.game) << c.path;
}

struct TitleCase {
    std::string title;
    bool game;
};

TEST(GameRules, WindowTitleRule) {
    const TitleCase cases[] = {
        {"Voidreach", true},
        {"VOIDREACH  (64-bit, DX12)", true},
        {"Voidreach Divirura", true},  // this program's own panel: kept out by its process, not its title
        {"Voidreach Launcher", false},
        {"LAUNCHER - voidreach", false},
        {"Voidreach KVL", false},
        {"Voidreach Bakvlo", false},  // "kvl" counts inside a word too
        {kKelvin + "VL Voidreach", false},
        {"VO\xC4\xB0" "DREACH", false},  // full mapping: U+0130 becomes "i" and a combining dot
        {"vdrx: Voidreach tools", false},
        {"Quelbrin's Voidreach guide", false},
        {"Void reach", false},
        {"Notes", false},
        {"Voidreach\xC3", false},  // not UTF-8
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_game_window_title(c.title), c.game) << c.title;
}

struct ReadCase {
    const char* what;
    std::string title;
    bool game;
};

// The name may stand anywhere in the part that is kept. After 502 letters its nine end at unit 511
// and it counts; after 503 the last letter falls at 512 and is lost. 300 two-byte letters are only
// 300 units, so the name still fits, while 255 emoji fill 510 and leave room for one letter. When
// the cut falls inside an emoji (9 + 501 = 510, then two units), the title is refused although the
// name itself is whole.
TEST(GameRules, TitleIsJudgedOnItsFirst511Units) {
    const ReadCase cases[] = {
        {"600 units, game named at the start", "Voidreach" + repeat("a", 591), true},
        {"600 units, name ends at unit 511", repeat("a", 502) + "Voidreach" + repeat("a", 89), true},
        {"600 units, name crosses unit 511", repeat("a", 503) + "Voidreach" + repeat("a", 88), false},
        {"units, not bytes: 300 two-byte letters first", repeat("\xC3\xA9", 300) + "Voidreach", true},
        {"units, not characters: 255 emoji first", repeat(kEmoji, 255) + "Voidreach", false},
        {"the cut splits an emoji", "Voidreach" + repeat("a", 501) + kEmoji, false},
        {"an emoji ends exactly at unit 511", "Voidreach" + repeat("a", 500) + kEmoji + "a", true},
    };
    for (const auto& c : cases) {
        // With no path to go by, the score rests on the title alone.
        const auto score = game_window_score(std::nullopt, [&] { return std::optional<std::string>(c.title); });
        EXPECT_EQ(score, c.game ? kScoreByTitle : 0) << c.what;
    }
    EXPECT_EQ(title_as_read(repeat("a", 600)), repeat("a", 511));
    // An empty title counts as one that could not be read, not as a text of no length.
    EXPECT_EQ(title_as_read(""), std::nullopt);
}

struct ScoreCase {
    const char* what;
    std::optional<std::string> path;
    std::optional<std::string> title;
    int score;
    // Whether the callback should have run: false where the path already settles the score.
    bool title_read;
};

// A path that fails does not rule the window out: the launcher's executable with a game title
// still gets the title's score. Only a path that passes makes the title needless.
TEST(GameRules, PathOutranksTitleAndTitleIsReadOnlyWhenNeeded) {
    const std::string game = "C:\\Games\\Voidreach\\Voidreach.exe";
    const ScoreCase cases[] = {
        {"game executable, any title", game, "Notes", kScoreByPath, false},
        {"game executable, no title", game, std::nullopt, kScoreByPath, false},
        {"unreadable process, game title", std::nullopt, "Voidreach", kScoreByTitle, true},
        {"launcher executable, game title", "C:\\Games\\Launcher\\Voidreach.exe", "Voidreach", kScoreByTitle, true},
        {"other executable, launcher title", "/usr/bin/editor", "Voidreach Launcher", 0, true},
        {"other executable, other title", "/usr/bin/editor", "Notes", 0, true},
        {"nothing readable", std::nullopt, std::nullopt, 0, true},
    };
    for (const auto& c : cases) {
        bool read = false;
        const int score = game_window_score(c.path, [&] {
            read = true;
            return c.title;
        });
        EXPECT_EQ(score, c.score) << c.what;
        EXPECT_EQ(read, c.title_read) << c.what;
    }
}

// The window that owns the overlays: the game's program only, the one known
// before while it still passes, else the topmost that passes.
TEST(GameRules, TheWindowOfTheGamesProgram) {
    const std::string game = "C:\\Games\\Voidreach\\Voidreach.exe";
    // The real id of the test process, so that a window with a passing program path can still be
    // refused for being this process's own.
    const std::uint32_t own = native::current_process_id();
    // Fills in only what these cases vary; an owner of 0 means the window has none.
    auto client = [](native::WindowId id, std::uint32_t pid, std::optional<std::string> program,
                     native::WindowId owner = 0) {
        native::ClientWindow c;
        c.id = id;
        c.pid = pid;
        c.program = std::move(program);
        c.owner = owner;
        return c;
    };
    struct Case {
        const char* what;
        std::vector<native::ClientWindow> clients;
        native::WindowId known;
        native::WindowId chosen;
    };
    // Clients are listed topmost first: of 4 and 2, both the game's, 4 is chosen when none is
    // known. With 2 known and still listed, 2 is kept although it lies lower; once 2 is gone the
    // choice falls back to 4.
    const Case cases[] = {
        {"a browser on the wiki names the game, its program does not",
         {client(1, 10, "/usr/lib/browser/browser")}, 0, 0},
        {"the game beneath the browser", {client(1, 10, "/usr/lib/browser/browser"), client(2, 11, game)}, 0, 2},
        {"its program unread", {client(2, 11, std::nullopt)}, 0, 0},
        {"this program's own window", {client(2, own, game)}, 0, 0},
        {"a dialog the game owns", {client(3, 11, game, 2)}, 0, 0},
        {"the launcher", {client(2, 11, "C:\\Games\\Launcher\\Voidreach.exe")}, 0, 0},
        {"the topmost of two", {client(4, 12, game), client(2, 11, game)}, 0, 4},
        {"the known one kept below a newer one", {client(4, 12, game), client(2, 11, game)}, 2, 2},
        {"the known one gone", {client(4, 12, game)}, 2, 4},
    };
    for (const Case& c : cases) {
        const auto found = find_game_program_window(c.clients, c.known);
        // No window found is compared as 0, the same value the table uses for none.
        EXPECT_EQ(found ? found->id : 0, c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace vdr::keys
