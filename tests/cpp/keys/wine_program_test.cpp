#include <gtest/gtest.h>

#include <string>

#include "platform/x11/process_path.hpp"

namespace vdr::x11 {
namespace {

using namespace std::string_literals;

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

struct CmdlineCase {
    std::string cmdline;
    std::optional<std::string> program;
};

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

}  // namespace
}  // namespace vdr::x11
