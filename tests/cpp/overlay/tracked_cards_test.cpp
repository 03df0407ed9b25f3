#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/tracked_cards.hpp"
#include "overlay_fixture.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::sim::OpKind;
using namespace vdr::overlay;
using vdr::testing::read_file;

namespace {

struct TrackedCards : vdr::testing::OverlayTest {
    std::filesystem::path file() const {
        return dirs.data() / "com.tenmark.voidreach-overlays" / "crafting-tracked.json";
    }
    void put(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        FILE* f = std::fopen(file().c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

TEST_F(TrackedCards, BlankReadsAsAnEmptyList) {
    EXPECT_EQ(crafting_tracked_json(), "[]");
    TrackedCardsJson.write([](std::string& v) { v = " \n\t "; });
    EXPECT_EQ(crafting_tracked_json(), "[]");
    TrackedCardsJson.write([](std::string& v) { v = " [1] "; });
    EXPECT_EQ(crafting_tracked_json(), " [1] ");
}

TEST_F(TrackedCards, LoadTakesTheTrimmedFileTextAndIgnoresABlankOrMissingFile) {
    load_crafting_tracked();
    EXPECT_EQ(crafting_tracked_json(), "[]");
    put("  [{\"trackId\":\"a\"}]\n");
    load_crafting_tracked();
    EXPECT_EQ(crafting_tracked_json(), "[{\"trackId\":\"a\"}]");
    put("   \n");
    load_crafting_tracked();
    EXPECT_EQ(crafting_tracked_json(), "[{\"trackId\":\"a\"}]");
}

TEST_F(TrackedCards, SetStoresWritesAndBroadcastsTheTextUnparsed) {
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-hud";
    ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    std::string text = "[{\"name\":\"not \\\"parsed\\\"\"}";  // not even valid JSON: kept as given
    ASSERT_TRUE(vdr_crafting_tracked_set(sim::app(), text).ok());
    sim::pump();
    EXPECT_EQ(crafting_tracked_json(), text);
    EXPECT_EQ(read_file(file()), text);
    vdr::platform::Json payload = text;
    std::string expected = "vdr-crafting-tracked-data " + payload.dump();
    ASSERT_EQ(sim::ops_of(OpKind::EmitAll).size(), 1u);
    EXPECT_EQ(sim::ops_of(OpKind::EmitAll)[0].detail, expected);
    // only the windows that exist receive the per-window copies
    auto emits = sim::ops_of(OpKind::Emit);
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].target, "vdr-ops-hud");
    EXPECT_EQ(emits[0].detail, expected);

    ASSERT_TRUE(vdr_crafting_tracked_set(sim::app(), "  ").ok());
    EXPECT_EQ(read_file(file()), "[]");
}

// A list that cannot be written is not taken: the page is told, and neither the
// shared copy nor any window moves on to a list that would be gone at the next start.
TEST_F(TrackedCards, ASetThatCannotBeWrittenAnswersTheFailureAndChangesNothing) {
    ASSERT_TRUE(vdr_crafting_tracked_set(sim::app(), "[1]").ok());
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());  // the write fails as on a full disk
    sim::clear_ops();

    auto s = vdr_crafting_tracked_set(sim::app(), "[2]");
    sim::pump();

    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("(os error "), std::string::npos) << s.error();
    EXPECT_EQ(crafting_tracked_json(), "[1]");
    EXPECT_TRUE(sim::ops_of(OpKind::EmitAll).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::Emit).empty());
}

TEST_F(TrackedCards, PersistReplacesTheFileWholeAndReportsAFailure) {
    put("old content that is longer than the new one");
    ASSERT_TRUE(persist_crafting_tracked("[]").ok());
    EXPECT_EQ(read_file(file()), "[]");
    // no temporary file is left beside it
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(file().parent_path())) entries += (void(e), 1);
    EXPECT_EQ(entries, 1);

    std::filesystem::remove(file());
    std::filesystem::create_directory(file());  // a folder where the file should be
    auto s = persist_crafting_tracked("[1]");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("(os error "), std::string::npos) << s.error();
}

// A list text of at least this many UTF-16 code units, as few as the filler
// allows: `["`, the filler repeated, `"]`.
std::string list_of_units(std::size_t units, const std::string& filler, std::size_t filler_units) {
    std::string text = "[\"";
    for (std::size_t n = 4; n < units; n += filler_units) text += filler;
    return text + "\"]";
}

constexpr std::size_t kPageLimit = std::size_t{1} << 20;
// The pages drop a card nested deeper than this, the card itself counted.
constexpr std::size_t kPageCardDepth = 16;

// A list of one card that nests `depth` levels, the card included.
std::string nested_card(std::size_t depth) {
    return "[{\"trackId\":\"deep\",\"x\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}]";
}

TEST_F(TrackedCards, AFileNoPageCanReadIsKeptAsideAtTheFirstSave) {
    const std::string cases[] = {
        "[{\"trackId\":\"a\"}",  // cut short
        "{\"trackId\":\"a\"}",   // not a list
        "[\"\xff\"]",             // not UTF-8
        list_of_units(kPageLimit + 1, "x", 1),  // longer than the pages read
        list_of_units(kPageLimit + 1, "\xf0\x9f\x98\x80", 2),  // over it, in pairs
        nested_card(kPageCardDepth + 1),  // a card nested deeper than the pages read
        std::string("[{\"trackId\":\"a\"}]\0\0", 19),  // NULs after the list
        std::string("[\0]", 3),
    };
    const auto bad = file().string() + ".bad";
    for (const auto& content : cases) {
        SCOPED_TRACE(content.substr(0, 40));
        std::filesystem::remove(bad);
        put(content);
        load_crafting_tracked();
        EXPECT_EQ(crafting_tracked_json(), "[]");
        // Untouched until the first save, which moves it aside; later saves do not.
        EXPECT_EQ(read_file(file()), content);
        ASSERT_TRUE(persist_crafting_tracked("[1]").ok());
        EXPECT_EQ(read_file(bad), content);
        EXPECT_EQ(read_file(file()), "[1]");
        ASSERT_TRUE(persist_crafting_tracked("[2]").ok());
        EXPECT_EQ(read_file(bad), content);
    }
    // A good file is replaced in place, with nothing kept aside.
    std::filesystem::remove(bad);
    put("[3]");
    load_crafting_tracked();
    ASSERT_TRUE(persist_crafting_tracked("[4]").ok());
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(TrackedCards, LoadsAListUpToThePagesLimitInCodeUnits) {
    const std::string cases[] = {
        list_of_units(kPageLimit, "x", 1),
        list_of_units(kPageLimit, "\xc3\xa9", 1),          // twice as many bytes
        list_of_units(kPageLimit, "\xf0\x9f\x98\x80", 2),  // two code units each
        list_of_units(kPageLimit, "\xe2\x82\xac", 1),          // the most bytes a unit takes
        nested_card(kPageCardDepth),
    };
    for (const auto& text : cases) {
        put(" " + text + "\n");
        load_crafting_tracked();
        EXPECT_TRUE(crafting_tracked_json() == text) << text.size();
        ASSERT_TRUE(persist_crafting_tracked("[1]").ok());
        EXPECT_FALSE(std::filesystem::exists(file().string() + ".bad")) << text.size();
    }
}

// No list the pages read comes near this size; a larger file is refused by its
// size on the open file, before any of it is read, and kept aside like any other.
TEST_F(TrackedCards, AFileFarLargerThanAnyListIsKeptAsideUnread) {
    put("[]");
    ASSERT_EQ(truncate(file().c_str(), off_t{64} << 20), 0);  // sparse: nothing to fill

    load_crafting_tracked();

    EXPECT_EQ(crafting_tracked_json(), "[]");
    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("cannot be read: larger than 4194304 bytes"), std::string::npos) << lines.back();
    ASSERT_TRUE(persist_crafting_tracked("[1]").ok());
    EXPECT_EQ(std::filesystem::file_size(file().string() + ".bad"), std::uintmax_t{64} << 20);
    EXPECT_EQ(read_file(file()), "[1]");
}

TEST_F(TrackedCards, AFifoAtThePathIsNotWaitedOnAndIsKeptAside) {
    std::filesystem::create_directories(file().parent_path());
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);

    auto loading = std::async(std::launch::async, load_crafting_tracked);
    if (loading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Lets the blocked start go: a writer opens the FIFO.
        const int writer = open(file().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        FAIL() << "the start waited on the FIFO";
    }

    EXPECT_EQ(crafting_tracked_json(), "[]");
    ASSERT_TRUE(persist_crafting_tracked("[1]").ok());
    EXPECT_TRUE(std::filesystem::is_fifo(file().string() + ".bad"));
    EXPECT_EQ(read_file(file()), "[1]");
}

TEST_F(TrackedCards, ALinkToTheListIsReadThrough) {
    put("[{\"trackId\":\"a\"}]");
    const auto target = file().parent_path() / "elsewhere.json";
    std::filesystem::rename(file(), target);
    std::filesystem::create_symlink(target, file());

    load_crafting_tracked();

    EXPECT_EQ(crafting_tracked_json(), "[{\"trackId\":\"a\"}]");
    ASSERT_TRUE(persist_crafting_tracked("[1]").ok());
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".bad"));
}

}  // namespace
