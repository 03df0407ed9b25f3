// The generator's core: what it reads from a folder and what it writes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serving.hpp"
#include "table_builder.hpp"

namespace vdr::embed {
namespace {
namespace fs = std::filesystem;

const fs::path fixture = VDR_SERVING_FIXTURE_DIR;

// Returns a reference into the vector, so a test can edit a file in place; it holds until the
// vector is resized. An unknown path throws, so a renamed fixture file fails the test instead of
// leaving nothing edited.
std::string& content_of(std::vector<SourceFile>& files, std::string_view path) {
    for (SourceFile& f : files)
        if (f.path == path) return f.content;
    throw std::out_of_range(std::string(path));
}

TEST(TableBuilder, ChangingOneOctetOfAScriptChangesOnlyItsHash) {
    std::vector<SourceFile> files = read_folder(fixture);
    const std::vector<std::string> before = build_table(files).script_hashes;
    // Flips the lowest bit of the fourth octet, which keeps the length as it was; only the content
    // differs.
    content_of(files, "/assets/main-Ab12Cd.js")[3] ^= 0x01;
    const std::vector<std::string> after = build_table(files).script_hashes;
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(before[0], after[0]);  // main-Ab12Cd.js sorts before map-Xy34Zw.js
    EXPECT_EQ(before[1], after[1]);
}

TEST(TableBuilder, SameFilesGiveTheSameSourceInAnyOrder) {
    std::vector<SourceFile> files = read_folder(fixture);
    const std::string first = render_source(build_table(files));
    // Reversed input must give identical text, so the order in which a folder happens to be listed
    // cannot change the generated source.
    std::reverse(files.begin(), files.end());
    EXPECT_EQ(render_source(build_table(files)), first);
}

TEST(TableBuilder, SharesStreamsAmongIdenticalContents) {
    // The input has b before a, and the entries come out sorted by path: a, b, c. The first two
    // share one stream, so three entries need two streams.
    const Table table = build_table({{"/b.svg", "same"}, {"/a.svg", "same"}, {"/c.txt", "other"}});
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.streams.size(), 2u);
    EXPECT_EQ(table.entries[0].path, "/a.svg");
    EXPECT_EQ(table.entries[0].stream, table.entries[1].stream);
    EXPECT_NE(table.entries[0].stream, table.entries[2].stream);
}

// Octets Brotli cannot shrink, like those of an image compressed already.
std::string noise(std::size_t size) {
    // Seeded with the size, so a given size yields the same octets on each run and the cases below
    // cannot change sides by chance.
    std::mt19937 octets(size);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(octets());
    return out;
}

// Noise stays at about its own length while zeros nearly vanish. 950 octets of noise with 50 zeros
// save about 5 percent and stay raw; 800 with 200 save about 20 percent and are stored as Brotli.
// Empty content has nothing to save and stays raw.
TEST(TableBuilder, StoresRawWhatBrotliShrinksByUnderATenth) {
    const struct {
        const char* what;
        std::string content;
        bool raw;
    } cases[] = {
        {"image-like noise", noise(4096), true},
        {"noise with a twentieth of zeros", noise(950) + std::string(50, '\0'), true},
        {"noise with a fifth of zeros", noise(800) + std::string(200, '\0'), false},
        {"text many times its stream's size", std::string(100000, 'a'), false},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Table::Stream stored = stored_form(c.content);
        EXPECT_EQ(stored.raw, c.raw);
        // The size is that of the content in both forms, not of the stored octets: the 100000
        // letters record 100000 although their stream is much shorter.
        EXPECT_EQ(stored.size, c.content.size());
        if (stored.raw)
            EXPECT_TRUE(stored.octets == c.content);
        else
            EXPECT_EQ(platform::inflate(stored.octets, stored.size), c.content);
    }
}

TEST(TableBuilder, WritesEachEntrysStorageAndServedSize) {
    const Table table = build_table({{"/a.webp", noise(512)}, {"/b.txt", std::string(512, 'b')}});
    ASSERT_EQ(table.streams.size(), 2u);
    const std::string source = render_source(table);
    // The 7 is the length of "/a.webp", and sizeof less 1 leaves out the terminating NUL of the
    // stream's array. Both entries record 512, the served size, whichever form is stored.
    EXPECT_NE(source.find("\"/a.webp\", 7), std::string_view(stream_0, sizeof stream_0 - 1), Storage::raw, 512}"),
              std::string::npos) << source;
    EXPECT_NE(source.find("\"/b.txt\", 6), std::string_view(stream_1, sizeof stream_1 - 1), Storage::brotli, 512}"),
              std::string::npos);
}

TEST(TableBuilder, RefusesBadPaths) {
    // A repeated path is refused even though the contents differ; the next line refuses a path
    // without its leading slash.
    EXPECT_THROW(build_table({{"/a.html", "1"}, {"/a.html", "2"}}), std::invalid_argument);
    EXPECT_THROW(build_table({{"a.html", "1"}}), std::invalid_argument);
}

// Gives each test a temporary folder named after it, with "dist" inside as the folder to read, so
// that a test can also place files next to it.
class ReadFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vdr-embed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, which would otherwise count as input.
        fs::remove_all(root);
        fs::create_directories(root / "dist");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ReadFolder, RefusesWhatWouldBeLeftOutOrIsMissing) {
    EXPECT_THROW(read_folder(root / "absent"), std::runtime_error);
    EXPECT_THROW(read_folder(root / "dist"), std::runtime_error);  // no file at all
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere" / "x.svg") << "x";
    std::ofstream(root / "dist" / "index.html") << "i";
    // A recursive walk does not enter a linked directory by default, so x.svg would be missing
    // from the table without a word. With index.html in place the folder is not empty, which
    // leaves the link as the reason for the throw.
    fs::create_directory_symlink(root / "elsewhere", root / "dist" / "maps");
    EXPECT_THROW(read_folder(root / "dist"), std::runtime_error);
}

}  // namespace
}  // namespace vdr::embed
