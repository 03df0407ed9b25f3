/*
 * Checks how a process is traced back to the Windows program that Wine runs in it. The tests go
 * from the inside out: which executable names count as a Wine loader, which command-line argument
 * names the program, and then the whole lookup over a tree that FakeProc builds. That last test
 * also hands each result to the game rule, so the path form the lookup returns and the form the
 * rule accepts are checked together. The lookup takes its root folder as a parameter, which is
 * what lets a temporary folder take the place of /proc.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/keys/game_rules.hpp"
#include "platform/x11/process_path.hpp"

namespace vdr::x11 {
namespace {

using namespace std::string_literals;

// The whole file name decides, not a part of it or a folder above it: /opt/wine/bin/notwine ends
// in "wine" and lies below a wine folder, yet is refused, while winecfg and wineserver share only
// the beginning.
TEST(WineProgram, LoaderNames) {
    EXPECT_TRUE(is_wine_loader("/usr/bin/wine"));
    EXPECT_TRUE(is_wine_loader("/usr/lib/wine/wine64"));
    EXPECT_TRUE(is_wine_loader("/home/p/.steam/steamapps/common/Proton 8.0/dist/bin/wine64-preloader"));
    EXPECT_TRUE(is_wine_loader("/usr/lib/wine/wine-preloader"));
    EXPECT_FALSE(is_wine_loader("/usr/bin/winecfg"));
    EXPECT_FALSE(is_wine_loader("/usr/bin/wineserver"));
    EXPECT_FALSE(is_wine_loader("/games/Voidreach/Voidreach.exe"));
    EXPECT_FALSE(is_wine_loader("/opt/wine/bin/notwine"));
}

// The command line is raw, with a NUL after each argument; program is empty when no argument names
// a Windows program.
struct CmdlineCase {
    std::string cmdline;
    std::optional<std::string> program;
};

// The first argument that ends in .exe wins, in either letter case, so start.exe is the answer
// even though /games/Voidreach.exe follows it. The s suffix keeps the embedded NULs, at which a
// plain literal would be cut off. An argument that begins with an octal digit needs a split
// literal, or the digit joins the \0 before it.
TEST(WineProgram, FirstExeArgumentOfTheCommandLine) {
    const CmdlineCase cases[] = {
        {"Z:\\games\\Voidreach\\Voidreach.exe\0"s, "Z:\\games\\Voidreach\\Voidreach.exe"},
        {"/usr/bin/wine64-preloader\0/usr/lib/wine/wine64\0C:\\Games\\VOIDREACH.EXE\0-windowed\0"s,
         "C:\\Games\\VOIDREACH.EXE"},
        {"wine\0C:\\windows\\system32\\start.exe\0/unix\0/games/Voidreach.exe\0"s, "C:\\windows\\system32\\start.exe"},
        {"wine\0C:\\Games\\Voidreach.exe"s, "C:\\Games\\Voidreach.exe"},  // last argument without its NUL
        {"wine\0notes.exe.txt\0--exe\0"s, std::nullopt},
        {"wine\0\0\0"s, std::nullopt},
        {""s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(windows_program_in_cmdline(c.cmdline), c.program);
}

// A tree laid out like /proc for one process: its executable and working folder
// as links (their targets need not exist), its command line as a file.
class FakeProc {
public:
    // mkdtemp writes the final name into its argument, so it needs the writable buffer of tmpl;
    // root_ copies the name before tmpl goes away.
    FakeProc() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vdr-proc-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
    }
    // The error_code form keeps a failed removal from throwing out of the destructor. Links are
    // removed themselves, not followed.
    ~FakeProc() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would share the folder, and the first destructor would delete it under the other
    // object.
    FakeProc(const FakeProc&) = delete;
    FakeProc& operator=(const FakeProc&) = delete;

    // Each pid can be added once, since creating a link that exists throws. Without a cwd the link
    // is left out altogether.
    void process(std::uint32_t pid, const std::string& exe, const std::string& cmdline,
                 const std::optional<std::string>& cwd) {
        const auto dir = root_ / std::to_string(pid);
        std::filesystem::create_directories(dir);
        std::filesystem::create_symlink(exe, dir / "exe");
        // Streaming a std::string writes its full length, NULs included, and the temporary stream
        // closes the file at the end of the statement.
        std::ofstream(dir / "cmdline", std::ios::binary) << cmdline;
        if (cwd) std::filesystem::create_symlink(*cwd, dir / "cwd");
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

struct ProgramCase {
    const char* what;
    std::string exe;
    std::string cmdline;
    std::optional<std::string> cwd;
    std::optional<std::string> program;
    bool game;  // whether the process rule takes it for the game
};

// For a loader, a relative program name is joined to the working folder, with backslashes turned
// and ".." resolved: "..\Voidreach.exe" in /games/Voidreach/Launcher becomes
// /games/Voidreach/Voidreach.exe. Paths that start at a drive or a root come back as written. An
// executable that is no loader is its own program, and a loader without an .exe argument stays the
// answer itself.
TEST(WineProgram, TheProgramOfAProcessWhateverItsLauncher) {
    const std::string loader = "/usr/lib/wine/wine64-preloader";
    const std::string wine = loader + "\0/usr/lib/wine/wine64\0"s;
    const ProgramCase cases[] = {
        {"a bare name, from the game's folder", loader, wine + "Voidreach.exe\0"s, "/games/Voidreach",
         "/games/Voidreach/Voidreach.exe", true},
        {"a name in a sub-folder", loader, wine + "Voidreach\\Bin64\\VOIDREACH.EXE\0-windowed\0"s, "/games",
         "/games/Voidreach/Bin64/VOIDREACH.EXE", true},
        {"a name from the folder below", loader, wine + "..\\Voidreach.exe\0"s, "/games/Voidreach/Launcher",
         "/games/Voidreach/Voidreach.exe", true},
        {"a bare name in the launcher's folder", loader, wine + "./Voidreach.exe\0"s, "/games/KVL Launcher",
         "/games/KVL Launcher/Voidreach.exe", false},
        {"a bare name without a working folder", loader, wine + "Voidreach.exe\0"s, std::nullopt, "Voidreach.exe",
         false},
        {"a Z: path", loader, wine + "Z:\\games\\Voidreach\\Voidreach.exe\0"s, "/home/p",
         "Z:\\games\\Voidreach\\Voidreach.exe", true},
        {"a C: path", "/usr/bin/wine", "wine\0C:\\Games\\Voidreach.exe\0"s, "/home/p", "C:\\Games\\Voidreach.exe",
         true},
        {"a path from the drive's root", loader, wine + "\\Games\\Voidreach.exe\0"s, "/home/p",
         "\\Games\\Voidreach.exe", true},
        {"a Unix path", loader, wine + "/games/Voidreach/Voidreach.exe\0"s, "/home/p",
         "/games/Voidreach/Voidreach.exe", true},
        // `wine start /unix` and `wine cmd /c` run the program in a process of its
        // own; their own process is the starter's.
        {"wine start /unix", loader, wine + "C:\\windows\\system32\\start.exe\0/unix\0/games/Voidreach.exe\0"s,
         "/games", "C:\\windows\\system32\\start.exe", false},
        {"wine cmd /c", loader, wine + "C:\\windows\\system32\\cmd.exe\0/c\0Voidreach.exe\0"s, "/games/Voidreach",
         "C:\\windows\\system32\\cmd.exe", false},
        {"a native program", "/games/Voidreach/Voidreach.exe", "./Voidreach.exe\0"s, "/tmp",
         "/games/Voidreach/Voidreach.exe", true},
        {"a loader without a Windows program", loader, wine + "--version\0"s, "/games/Voidreach", loader, false},
    };
    FakeProc proc;
    std::uint32_t pid = 100;
    for (const auto& c : cases) proc.process(++pid, c.exe, c.cmdline, c.cwd);
    // Both loops count from the same start, so the first case is pid 101 in each; the order of the
    // table ties a process to its expectation.
    pid = 100;
    for (const auto& c : cases) {
        const auto program = process_program(proc.root(), ++pid);
        EXPECT_EQ(program, c.program) << c.what;
        EXPECT_EQ(program && keys::is_game_process_path(*program), c.game) << c.what;
    }
    // Numbering begins at 101, so neither 0 nor 99 has a folder in the tree.
    EXPECT_EQ(process_program(proc.root(), 0), std::nullopt);
    EXPECT_EQ(process_program(proc.root(), 99), std::nullopt);  // gone
}

}  // namespace
}  // namespace vdr::x11
