// The tracked-cards file across a crash: temporary files that a write left behind
// are removed at start; the file itself and anything else in its folder stay.
#include <gtest/gtest.h>

#include "../support/temp_env.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracked_cards.hpp"
#include "platform/sim/sim.hpp"

namespace fs = std::filesystem;
using vdr::testing::read_file;

namespace {

void put(const fs::path& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TEST(TrackedFile, StartRemovesOnlyOrphanedTemporaryFilesOfTheTrackedList) {
    vdr::testing::TempFolders dirs;
    vdr::sim::start();
    const fs::path folder = dirs.data() / "com.tenmark.voidreach-overlays";
    fs::create_directories(folder);
    put(folder / "crafting-tracked.json", "[1]");
    const char* orphans[] = {"crafting-tracked.json.a1B2c3", "crafting-tracked.json.XXXXXX",
                             "crafting-tracked.json.000000"};
    const char* kept[] = {
        "crafting-tracked.json.a1B2c",    // one letter short
        "crafting-tracked.json.a1B2c3d",  // one too many
        "crafting-tracked.json.a1-2c3",   // not mkstemp's letters
        "crafting-tracked.jsonXa1B2c3",   // no dot
        "other.json.a1B2c3",              // another file's
        "notes.txt",
    };
    for (const char* name : orphans) put(folder / name, "[half");
    for (const char* name : kept) put(folder / name, "keep");
    // A folder of the same shape is not a file this program wrote.
    fs::create_directory(folder / "crafting-tracked.json.Folder");

    vdr::overlay::load_crafting_tracked();

    for (const char* name : orphans) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : kept) EXPECT_EQ(read_file(folder / name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(folder / "crafting-tracked.json.Folder"));
    EXPECT_EQ(read_file(folder / "crafting-tracked.json"), "[1]");
    EXPECT_EQ(vdr::overlay::crafting_tracked_json(), "[1]");
    vdr::overlay::TrackedCardsJson.write([](std::string& v) { v.clear(); });
    vdr::sim::stop();
}

}  // namespace
