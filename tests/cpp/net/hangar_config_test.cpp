/*
 * Checks how four values are found in a JavaScript file by text search and how that file is
 * fetched. The HangarScript tests hand text straight to the parser and fix its rules on spacing,
 * quotes, number limits and the order in which missing pieces are reported. The HangarFetch tests
 * put a TLS test server in front of the same parser and add redirects, failed requests and the
 * JSON made from the result. Failure texts are part of the contract: they tell a failed fetch from
 * a failed read, and a missing value from a bad one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/net/hangar_config.hpp"
#include "net_test_support.hpp"

namespace vdr::net::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Completes a script that holds only the open time, so that a failure can come from the open time
// alone.
const std::string kRest = "CYCLE_DRIFT_MS = 1027; DESIGN_ONLINE_MIN = 60; DESIGN_OFFLINE_MIN = 120;";

struct OpenTimeCase {
    std::string script;
    std::string expected;  // the open time, or the failure text
};

// The search is for literal text up to the opening quote, with one blank on each side of the
// equals sign and none after the bracket; other spacing counts as missing. The text between the
// quotes is trimmed but not checked as a date: the fetch tests below get by with 't'.
TEST(HangarScript, FindsTheOpenTimeBetweenQuotes) {
    const OpenTimeCase cases[] = {
        {R"(const INITIAL_OPEN_TIME = new Date("2026-07-28T14:57:04.432-04:00");)",
         "2026-07-28T14:57:04.432-04:00"},
        {"INITIAL_OPEN_TIME = new Date(' 2026-07-28 ')", "2026-07-28"},
        {"INITIAL_OPEN_TIME=new Date('2026-07-28')", "missing INITIAL_OPEN_TIME"},
        {"INITIAL_OPEN_TIME = new Date( '2026-07-28')", "missing INITIAL_OPEN_TIME"},
        // An empty pair of apostrophes gives way to the quotation-mark form.
        {R"(INITIAL_OPEN_TIME = new Date(''); INITIAL_OPEN_TIME = new Date("2027-01-01");)",
         "2027-01-01"},
        // The first needle's closing quote lies past its second occurrence.
        {"INITIAL_OPEN_TIME = new Date('a INITIAL_OPEN_TIME = new Date('b')", "missing INITIAL_OPEN_TIME"},
        {"INITIAL_OPEN_TIME = new Date('never closed", "missing INITIAL_OPEN_TIME"},
    };
    for (const auto& c : cases) {
        // The open time comes first, and kRest holds no quotes of either kind, so it cannot close
        // one that a case leaves open.
        auto config = parse_hangar_script(c.script + "\n" + kRest);
        const std::string got = config.ok() ? config->initial_open_time : config.error();
        EXPECT_EQ(got, c.expected) << c.script;
    }
}

struct ConstantCase {
    std::string script;
    std::string expected;  // the value in decimal, or the failure text
};

// The name is searched as plain text, so it is also found inside MY_CYCLE_DRIFT_MS. An occurrence
// that is not followed by blanks and an equals sign is passed over, as with CYCLE_DRIFT_MSX or the
// colon form. The first one that is followed by them decides: "=== x" is a bad value even though a
// good assignment comes after it.
TEST(HangarScript, ReadsEachConstantFromItsFirstAssignment) {
    // The last script is split before its 9 because a hex escape takes in all the hex digits that
    // follow; unsplit, the 9 would become part of \x83.
    const ConstantCase cases[] = {
        {"CYCLE_DRIFT_MS = 1027;", "1027"},
        {"CYCLE_DRIFT_MS=-1027", "-1027"},
        {"CYCLE_DRIFT_MS = 1e3", "1"},
        {"CYCLE_DRIFT_MS = 12.5", "12"},
        {"CYCLE_DRIFT_MS\n\t=\r\n 42", "42"},
        {"CYCLE_DRIFT_MS: 5, later CYCLE_DRIFT_MS = 7", "7"},
        {"MY_CYCLE_DRIFT_MS = 7", "7"},
        {"CYCLE_DRIFT_MSX = 7", "missing CYCLE_DRIFT_MS"},
        {"CYCLE_DRIFT_MSX = 7; CYCLE_DRIFT_MS = 8", "8"},
        {"CYCLE_DRIFT_MS === x; CYCLE_DRIFT_MS = 7", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS = \"5\"; CYCLE_DRIFT_MS = 7", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS = +5", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS = -", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS =", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS = -9223372036854775808", "-9223372036854775808"},
        {"CYCLE_DRIFT_MS = 9223372036854775807", "9223372036854775807"},
        {"CYCLE_DRIFT_MS = 9223372036854775808", "bad CYCLE_DRIFT_MS value"},
        {"CYCLE_DRIFT_MS = -9223372036854775809", "bad CYCLE_DRIFT_MS value"},
        {"cycle_drift_ms = 5", "missing CYCLE_DRIFT_MS"},
        {"", "missing CYCLE_DRIFT_MS"},
        {"CYCLE_DRIFT_MS\xc2\xa0=\xe2\x80\x83" "9", "9"},  // Unicode blanks count as blanks
    };
    for (const auto& c : cases) {
        // An optional minus and the digits after it are read, and reading stops at the first other
        // character, so 1e3 gives 1 and 12.5 gives 12. A plus sign or a lone minus is bad. The
        // limits are those of a signed 64-bit integer: 9223372036854775807 passes, and one more is
        // an error instead of wrapping round.
        auto value = parse_script_constant(c.script, "CYCLE_DRIFT_MS");
        const std::string got = value.ok() ? std::to_string(value.value()) : value.error();
        EXPECT_EQ(got, c.expected) << c.script;
    }
}

// The order is open time, drift, online minutes, offline minutes, wherever the pieces stand in the
// script. The fourth script has both a bad online value and no offline value, and reports the bad
// one because it comes earlier.
TEST(HangarScript, ReportsTheFirstMissingPieceInOrder) {
    const std::string open = "INITIAL_OPEN_TIME = new Date('2026-07-28');\n";
    const std::pair<std::string, std::string> cases[] = {
        {"DESIGN_ONLINE_MIN = 1", "missing INITIAL_OPEN_TIME"},
        {open, "missing CYCLE_DRIFT_MS"},
        {open + "CYCLE_DRIFT_MS = 1;", "missing DESIGN_ONLINE_MIN"},
        {open + "CYCLE_DRIFT_MS = 1; DESIGN_ONLINE_MIN = x; ", "bad DESIGN_ONLINE_MIN value"},
        {open + "CYCLE_DRIFT_MS = 1; DESIGN_ONLINE_MIN = 2;", "missing DESIGN_OFFLINE_MIN"},
    };
    for (const auto& [script, error] : cases) {
        auto config = parse_hangar_script(script);
        ASSERT_FALSE(config.ok()) << script;
        EXPECT_EQ(config.error(), error) << script;
    }
}

// The script is close-packed, with a negative drift and several constants in one declaration.
// Comparing the dumped text also fixes the order of the JSON members. The address inside the
// script is mere text to the parser: just one request may arrive.
TEST(HangarFetch, AnswersTheFourValuesInMemberOrder) {
    TlsTestServer server;
    server.enqueue(reply_of(200,
                            "(()=>{const INITIAL_OPEN_TIME = new Date(\"2026-07-28T14:57:04.432-04:00\");\n"
                            "const CYCLE_DRIFT_MS = -250, DESIGN_ONLINE_MIN = 65, DESIGN_OFFLINE_MIN = 125;"
                            "fetch('https://elsewhere.example/x')})()",
                            {{"Content-Type", "application/javascript"}}));

    auto config = fetch_hangar_config(address_of(server));

    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(hangar_config_json(config.value()).dump(),
              R"({"initialOpenTime":"2026-07-28T14:57:04.432-04:00","cycleDriftMs":-250,)"
              R"("designOnlineMin":65,"designOfflineMin":125})");
    const auto requests = server.requests();
    // Stops the test here if the count is off, before requests[0] is used.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/app.js");
    EXPECT_THAT(header_names(requests[0]), ElementsAre("Host", "Accept"));  // the client's own only
}

// The Location is a bare path, so it has to be resolved against the host that sent it.
TEST(HangarFetch, FollowsTheScriptWhenTheSiteMovesIt) {
    TlsTestServer server;
    server.enqueue(reply_of(301, "", {{"Location", "/v2/app.js"}}));
    server.enqueue(reply_of(200, "INITIAL_OPEN_TIME = new Date('t'); " + kRest));

    auto config = fetch_hangar_config(address_of(server));

    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->cycle_drift_ms, 1027);
    // With at(), a second request that never came fails the test by an exception instead of
    // reading past the end.
    EXPECT_EQ(server.requests().at(1).target, "/v2/app.js");
}

// Each reply carries a body that would parse, so an error proves that the body of a redirect is
// not taken for the script. The loop needs six replies for a limit of five: the first request and
// five followed redirects are answered, and the sixth Location is not followed.
TEST(HangarFetch, RedirectsThatLeadToNoScriptAreFetchFailures) {
    const std::string script = "INITIAL_OPEN_TIME = new Date('t'); " + kRest;
    std::vector<ScriptedReply> loop;
    for (int i = 0; i < 6; ++i) {
        loop.push_back(reply_of(302, script, {{"Location", "/hop" + std::to_string(i)}}));
    }
    const std::pair<std::vector<ScriptedReply>, std::string> cases[] = {  // replies, error
        {loop, "zorvel app.js fetch: Maximum (5) redirects followed"},
        {{reply_of(301, script, {{"Location", "http://127.0.0.1:9/app.js"}})},
         "zorvel app.js fetch: Protocol \"http\" not supported"},
        // A body that would read as a script does not count without a Location.
        {{reply_of(302, script)}, "zorvel app.js fetch: HTTP status 302 without a location"},
    };
    for (const auto& [replies, error] : cases) {
        // A new server for each case makes its request count start at zero.
        TlsTestServer server;
        for (const auto& r : replies) server.enqueue(r);
        auto config = fetch_hangar_config(address_of(server));
        EXPECT_THAT(config.ok() ? "answered" : config.error(), StartsWith(error));
        // As many requests as replies, 6, 1 and 1: the plain http target is refused without
        // another request to this server.
        EXPECT_EQ(server.requests().size(), replies.size()) << error;
    }
}

// The replies are used up in order by the three fetches below. The prefix names the stage: a bad
// status or a timeout is a "fetch" failure, while a body one byte over kTextBodyLimit is a "read"
// failure.
TEST(HangarFetch, FailuresOfTheRequestAndTheBody) {
    TlsTestServer server;
    server.enqueue(reply_of(404, "INITIAL_OPEN_TIME = new Date('x')"));
    server.enqueue(reply_of(200, std::string(kTextBodyLimit + 1, ' ')));
    auto stalled = reply_of(200, "");
    stalled.stall = std::chrono::seconds(60);
    server.enqueue(stalled);

    auto not_found = fetch_hangar_config(address_of(server));
    auto too_long = fetch_hangar_config(address_of(server));
    // The client's limit of 1 second has to end this request long before the server's stall of 60
    // seconds does.
    auto timed_out = fetch_hangar_config(address_of(server, std::chrono::seconds(1)));

    EXPECT_EQ(not_found.error(), "zorvel app.js fetch: HTTP status 404");
    EXPECT_THAT(too_long.error(), StartsWith("zorvel app.js read: "));
    EXPECT_THAT(timed_out.error(), StartsWith("zorvel app.js fetch: "));
}

}  // namespace
}  // namespace vdr::net::test
