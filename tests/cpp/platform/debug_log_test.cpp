/*
 * Runs append_debug_log against real files in a temporary folder, while the simulation supplies
 * the clock. Each test appends, then reads the log back and compares it whole or line by line.
 * Expected stamps come from the simulated clock after the appends, which works because the tests
 * do not advance it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_env.hpp"
#include "platform/debug_log.hpp"
#include "platform/sim/sim.hpp"

using vdr::platform::append_debug_log;
using vdr::testing::read_file;

namespace {

class DebugLog : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp and destroyed after TearDown, so the temporary
    // folders outlast the simulation.
    void SetUp() override { vdr::sim::start(); }
    void TearDown() override { vdr::sim::stop(); }
    std::filesystem::path log() const { return dirs.tmp() / "vdr-overlay-debug.log"; }
    vdr::testing::TempFolders dirs;
};

TEST_F(DebugLog, WritesTimeStampBlankMessageAndLineFeed) {
    append_debug_log("publish: visible=true latch=false");
    append_debug_log("");
    append_debug_log("two\nlines {braces}");
    std::string ts = std::to_string(vdr::sim::now());
    // An empty message still gets its stamp and blank, and a line feed or braces inside a message
    // come through unchanged.
    EXPECT_EQ(read_file(log()), ts + " publish: visible=true latch=false\n" + ts + " \n" + ts +
                                    " two\nlines {braces}\n");
    struct stat st {};
    ASSERT_EQ(stat(log().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DebugLog, RecreatesADeletedFileAndNeverTruncates) {
    append_debug_log("a");
    // A writer that held the file open would send "b" to the removed file, and the log would not
    // reappear.
    std::filesystem::remove(log());
    append_debug_log("b");
    append_debug_log("c");
    std::string ts = std::to_string(vdr::sim::now());
    EXPECT_EQ(read_file(log()), ts + " b\n" + ts + " c\n");
}

TEST_F(DebugLog, ConcurrentWritersGiveWholeLines) {
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The 200 trailing letters make each line long, so that interleaved writes break the
            // pattern below; 8 threads of 200 lines must give 1600 matches.
            for (int i = 0; i < kLines; ++i)
                append_debug_log("writer " + std::to_string(t) + " line " + std::to_string(i) + std::string(200, 'x'));
        });
    for (auto& th : threads) th.join();
    std::istringstream in(read_file(log()));
    std::regex whole("^[0-9]+ writer [0-7] line [0-9]+x{200}$");
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) ASSERT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(DebugLog, APlantedLinkIsNotFollowed) {
    auto target = dirs.tmp() / "victim.txt";
    { FILE* f = std::fopen(target.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
    // The link stands at the log's own path before the first append, so a plain open would write
    // through it.
    ASSERT_EQ(symlink(target.c_str(), log().c_str()), 0);
    append_debug_log("must not land in the victim");
    EXPECT_EQ(read_file(target), "keep");
}

TEST_F(DebugLog, AnUnwritableFolderRaisesNothing) {
    // Two folder levels are missing, and the append must neither throw nor create them.
    vdr::testing::ScopedEnv tmp("TMPDIR", (dirs.tmp() / "missing" / "folder").string());
    EXPECT_NO_THROW(append_debug_log("nowhere to go"));
    EXPECT_FALSE(std::filesystem::exists(dirs.tmp() / "missing"));
}

}  // namespace
