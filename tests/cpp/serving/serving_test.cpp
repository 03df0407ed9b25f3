// Page serving over the fixture table (fixture/, embedded by vdr_embed at build time).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_check.hpp"
#include "platform/serving.hpp"
#include "table_builder.hpp"

namespace vdr::platform {
namespace {

const std::filesystem::path fixture = VDR_SERVING_FIXTURE_DIR;

// The expected body is not in the row: it is read from the fixture file that resolved names.
struct Case {
    std::string request;
    std::string resolved;
    std::string type;
};

// A request is percent-decoded, given a leading slash if it lacks one, and relieved of one
// trailing slash. Then the name itself, the name with ".html" and the name with "/index.html" are
// tried, and at last the control panel. "/maps/" becomes "/maps", misses as "/maps" and
// "/maps.html", and is answered by "/maps/index.html". A dot in an earlier segment does not make a
// file name, so "/v1.2/page" still gets the panel.
TEST(ServePath, ResolvesRequestsWithFallbacksAndContentTypes) {
    const std::vector<Case> cases = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"index.html", "/index.html", "text/html"},
        {"/ops-hud", "/ops-hud.html", "text/html"},
        {"/ops-hud.html/", "/ops-hud.html", "text/html"},
        {"/maps/", "/maps/index.html", "text/html"},
        {"/maps", "/maps/index.html", "text/html"},
        // ".html" is tried before "/index.html".
        {"/crafting", "/crafting.html", "text/html"},
        {"/crafting/", "/crafting.html", "text/html"},
        {"/crafting/index", "/crafting/index.html", "text/html"},
        // Only one trailing slash goes; the rest still names no file.
        {"/maps//", "/index.html", "text/html"},
        // A page name that is not in the table gets the control panel.
        {"/no/such/page", "/index.html", "text/html"},
        {"/v1.2/page", "/index.html", "text/html"},
        {"/assets/main-Ab12Cd.js", "/assets/main-Ab12Cd.js", "text/javascript"},
        {"/sw.js", "/sw.js", "text/javascript"},
        {"/assets/main-Ab12Cd.css", "/assets/main-Ab12Cd.css", "text/css"},
        {"/maps/manifest.json", "/maps/manifest.json", "application/json"},
        {"/maps/orb.svg", "/maps/orb.svg", "image/svg+xml"},
        {"/branding/logo.png", "/branding/logo.png", "image/png"},
        {"/maps/orb.webp", "/maps/orb.webp", "image/webp"},
        {"/notes.txt", "/notes.txt", "application/octet-stream"},
        {"/crafting/two%20words.json", "/crafting/two words.json", "application/json"},
        {"/%6Daps/orb%2Esvg", "/maps/orb.svg", "image/svg+xml"},
        {"/maps%2Forb.svg", "/maps/orb.svg", "image/svg+xml"},
        {"/ops%2Dhud", "/ops-hud.html", "text/html"},
        // The table is an exact-match map: dot segments name nothing.
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
        // A malformed escape misses its own tries, however it is cut.
        {"/ops-hud%", "/index.html", "text/html"},
        {"/ops-hud%2", "/index.html", "text/html"},
        {"/ops-hud%zz", "/index.html", "text/html"},
        {"%", "/index.html", "text/html"},
        {"/ops-hud%00", "/index.html", "text/html"},
        {"/50%", "/index.html", "text/html"},
        {"/50%25", "/50%.html", "text/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request \"" + c.request + "\"");
        const auto served = serve_path(embedded_table(), c.request);
        // Ends the test at the first request without an answer, since the lines below dereference
        // it.
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->resolved_path, c.resolved);
        EXPECT_EQ(served->content_type, c.type);
        // The leading slash has to go before the join: appending an absolute path would replace
        // the fixture folder instead of extending it.
        EXPECT_EQ(served->body, test::read_file(fixture / c.resolved.substr(1)));
    }
}

// A request whose last segment has an extension names a file: it is that file or
// nothing, never a page in its place.
TEST(ServePath, AMissingFileNameIsNotFound) {
    // The extension is looked for after decoding and after one trailing slash is dropped, so
    // "/missing%2Ejs" and "/missing.js/" both name files. A malformed escape does not lift the
    // rule, as "/missing.js%zz" shows. Dot segments are not resolved either:
    // "/maps/../ops-hud.html" misses although "/ops-hud.html" exists.
    const char* misses[] = {
        "/no/such/page.js",
        "/assets/main-Zz99Yy.js",
        "/assets/main-Ab12Cd.js.map",
        "/maps/missing.json",
        "/maps/orb.png",
        "/ops-hud.htm",
        "/missing.html",
        "/missing.js/",
        "/maps/../ops-hud.html",
        "/%2e%2e/maps/orb.svg",
        "/missing%2Ejs",
        "/missing.js%zz",
    };
    for (const char* request : misses)
        EXPECT_FALSE(serve_path(embedded_table(), request).has_value()) << "request \"" << request << "\"";
}

TEST(ServePath, EveryFixtureFileRoundTripsAndScriptsAreHashed) {
    test::expect_table_matches_folder(embedded_table(), fixture);
    ASSERT_EQ(embedded_table().script_hashes.size(), 2u);  // sw.js lies outside assets/
    for (std::string_view hash : embedded_table().script_hashes) {
        // The opening "'sha256-" takes 8 characters, the Base64 of 32 bytes takes 44 including one
        // "=" of padding, and the closing quote takes 1: 53 in all.
        EXPECT_EQ(hash.size(), 53u);
        EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("='")) << hash;
    }
}

TEST(ServePath, IdenticalFilesShareOneStreamAndAnswerTheSameBytes) {
    const EmbeddedTable& table = embedded_table();
    const EmbeddedFile* orb = find_embedded_file(table, "/maps/orb.svg");
    const EmbeddedFile* twin = find_embedded_file(table, "/maps/placeholder-cz-overview.svg");
    const EmbeddedFile* other = find_embedded_file(table, "/maps/exec.svg");
    ASSERT_TRUE(orb && twin && other);
    // Equal data pointers prove that both entries view one stream; equal contents alone would not.
    // The third file guards against a table in which all entries point to the same place.
    EXPECT_EQ(orb->stored.data(), twin->stored.data());
    EXPECT_NE(orb->stored.data(), other->stored.data());
    EXPECT_EQ(serve_path(table, "/maps/orb.svg")->body,
              serve_path(table, "/maps/placeholder-cz-overview.svg")->body);
}

// For paths known to be in the fixture table only, since the lookup's pointer is dereferenced at
// once.
const EmbeddedFile& file_of(std::string_view path) { return *find_embedded_file(embedded_table(), path); }

TEST(Inflate, RefusesDamagedStreamsAndStreamsOfAnotherSize) {
    const EmbeddedFile& hud = file_of("/ops-hud.html");
    const std::string good(hud.stored);
    // The undamaged stream has to inflate first, or the refusals below would say nothing about the
    // damage.
    ASSERT_TRUE(inflate(good, hud.size).has_value());
    // Here size is the inflated size the caller expects, and it must match exactly: one octet more
    // or less is refused even for a whole stream. The stream must also end where its octets end,
    // so a single "x" after it is enough for a refusal.
    const struct {
        const char* what;
        std::string stream;
        std::size_t size;
    } damaged[] = {
        {"empty", "", hud.size},
        {"cut short", good.substr(0, good.size() - 1), hud.size},
        {"cut in half", good.substr(0, good.size() / 2), hud.size},
        {"stray octets after the end", good + "x", hud.size},
        {"not Brotli", "<!doctype html>", hud.size},
        {"inflates to more than its size", good, hud.size - 1},
        {"inflates to less than its size", good, hud.size + 1},
        {"a file for an empty one", good, 0},
    };
    for (const auto& c : damaged) EXPECT_FALSE(inflate(c.stream, c.size).has_value()) << c.what;
}

TEST(Inflate, ReassemblesLongFilesAndEmptyOnes) {
    std::string content;
    // Varied numbers ("0,7919,15838,...") up to at least 5 * 4096 + 17 = 20497 octets, so that the
    // result is far longer than the short fixture-style texts and a piece lost, repeated or
    // swapped would show in the comparison.
    for (unsigned i = 0; content.size() < 5 * 4096 + 17; ++i) content += std::to_string(i * 7919u % 65521u) + ',';
    EXPECT_EQ(inflate(embed::brotli_compress(content), content.size()), content);
    // An empty file has a stream of its own, and inflating it succeeds with an empty string, which
    // is not the same as the nullopt of a refusal.
    EXPECT_EQ(inflate(embed::brotli_compress(""), 0), std::string());
}

// A table built by hand around streams of the fixture table.
TEST(ServePath, DamagedStreamCountsAsMissingAndAllMissesAreNotFound) {
    const EmbeddedFile& index = file_of("/index.html");
    const EmbeddedFile& hud = file_of("/ops-hud.html");
    // Kept in a named string because the entries only view their streams: it has to outlive both
    // tables below.
    const std::string cut_hud(hud.stored.substr(0, hud.stored.size() - 1));
    // The entries stand in path order, as build_table produces them.
    const EmbeddedFile files[] = {
        {"/index.html", index.stored, Storage::brotli, index.size},
        {"/ops-hud", cut_hud, Storage::brotli, hud.size},
        {"/ops-hud.html", hud.stored, Storage::brotli, hud.size},
        // A whole stream whose recorded size is wrong is as damaged as a cut one.
        {"/page.html", hud.stored, Storage::brotli, hud.size + 1},
    };
    const EmbeddedTable table{files, {}};
    // The entry with the exact name is cut short, so the search goes on to the ".html" name
    // instead of giving up.
    EXPECT_EQ(serve_path(table, "/ops-hud")->resolved_path, "/ops-hud.html");
    // "/page" is no entry and "/page.html" records one octet too many, which leaves the control
    // panel.
    EXPECT_EQ(serve_path(table, "/page")->resolved_path, "/index.html");

    // Now the last resort itself is damaged, so a request that gets that far has nothing left.
    const EmbeddedFile without_index[] = {{"/index.html", cut_hud, Storage::brotli, hud.size},
                                          {"/ops-hud.html", hud.stored, Storage::brotli, hud.size}};
    const EmbeddedTable broken{without_index, {}};
    // A damaged index matters only to requests that reach it; this one is answered earlier.
    EXPECT_EQ(serve_path(broken, "/ops-hud")->resolved_path, "/ops-hud.html");
    EXPECT_FALSE(serve_path(broken, "/").has_value());
    EXPECT_FALSE(serve_path(broken, "/missing").has_value());
    // Without any entries even the root is a miss, not a failure of another kind.
    EXPECT_FALSE(serve_path(EmbeddedTable{}, "/").has_value());
}

}  // namespace
}  // namespace vdr::platform
