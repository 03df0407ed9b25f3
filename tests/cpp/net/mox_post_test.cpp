/*
 * Checks mox_post in three ways: refusals before anything is sent, the exact bytes of the JSON and
 * form bodies, and the series of attempts it makes when the service turns a message down. Scripted
 * replies steer that series, and attempt_of shortens each recorded request to a code such as J1hi,
 * so a whole run compares as a list. Bad arguments come back as an error; once a request has gone
 * out, a failure comes back as an answer with a status. The debug log is shared by the process, so
 * a test that causes a success must drain it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/net/mox_post.hpp"
#include "net_test_support.hpp"
#include "recorded_debug_log.hpp"

namespace vdr::net::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kPath = "/marketplace_negotiations_messages/";

struct RefusalCase {
    std::string path;
    std::string key;
    std::string hash;
    std::string message;
    std::optional<std::int64_t> id;
    std::string error;
};

TEST(MoxPost, RefusesBadArgumentsInTestOrderBeforeAnyRequest) {
    const std::string h129(129, 'h');
    std::string euros;
    // Only 700 characters, but three bytes each; the message limit counts bytes.
    for (int i = 0; i < 700; ++i) euros += "\xe2\x82\xac";  // 2,100 bytes
    // The first row is wrong in key, path, identifiers and message at once and reports the key,
    // which is tested first. The rows with an empty message and no usable identifier show that
    // identifiers come before the message. An id of 0 or -5 does not count as one, nor does a hash
    // with a blank, a slash, a byte beyond ASCII or 129 characters. Unlike in mox_get, a query
    // after the path is refused.
    const RefusalCase cases[] = {
        {"/user_notifications/", "short", "", "", std::nullopt, "missing_secret_key"},
        {kPath, std::string(kKey) + "\n\x01", "h", "m", std::nullopt, "missing_secret_key"},
        {"/marketplace_negotiations/", kKey, "h", "m", std::nullopt, "bad_path"},
        {kPath + "?hash=h", kKey, "h", "m", std::nullopt, "bad_path"},
        {kPath + "../x", kKey, "h", "m", std::nullopt, "bad_path"},
        {kPath + "\x01", kKey, "h", "m", std::nullopt, "bad_path"},
        {"user_notifications/", kKey, "h", "m", std::nullopt, "bad_path"},
        {kPath, kKey, "ab cd", "m", std::nullopt, "missing_id_negotiation_or_hash"},
        {kPath, kKey, "", "", 0, "missing_id_negotiation_or_hash"},
        {kPath, kKey, "h", "m", std::nullopt, "ok"},  // the control: this one is sent
        {kPath, kKey, "bad/hash", "", -5, "missing_id_negotiation_or_hash"},
        {kPath, kKey, h129, "m", std::nullopt, "missing_id_negotiation_or_hash"},
        {kPath, kKey, "h\xc3\xa9", "m", std::nullopt, "missing_id_negotiation_or_hash"},
        {kPath, kKey, "h", " \t ", std::nullopt, "missing_message"},
        {kPath, kKey, "h", std::string(2001, 'm'), std::nullopt, "missing_message"},
        {kPath, kKey, "h", euros, 77, "missing_message"},
    };
    TlsTestServer server;
    server.always(json_reply(200, R"({"status":"ok"})"));
    for (const auto& c : cases) {
        auto answer = mox_post(address_of(server), c.path, c.key, std::nullopt, c.hash, c.message, c.id);
        if (c.error == "ok") {
            EXPECT_TRUE(answer.ok());
            continue;
        }
        ASSERT_FALSE(answer.ok()) << c.path << " " << c.hash;
        EXPECT_EQ(answer.error(), c.error) << c.path << " " << c.hash;
    }
    EXPECT_EQ(server.requests().size(), 1u);
    // The control wrote its success line; left in the shared log, it would turn up in the next
    // test that reads it.
    take_debug_log_lines();
}

TEST(MoxPost, FormEncodesByteByByte) {
    // A blank becomes a plus, so a real plus has to be escaped as %2B. The two bytes of é are
    // escaped one by one, with capital hex digits; letters, digits and -._~ stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a+b"},
        {"\xc3\xa9", "%C3%A9"},
        {"&+\n=%/?", "%26%2B%0A%3D%25%2F%3F"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(form_encode(text), encoded);
}

TEST(MoxPost, SendsJsonThenFormBodiesExactlyWithTheHeadersInOrder) {
    TlsTestServer server;
    // The complaint about a missing field makes mox_post repeat the same message as a form, which
    // brings out both bodies in one call.
    server.enqueue(json_reply(400, R"({"status":"missing_message"})"));
    server.enqueue(json_reply(200, R"({"status":"ok"})"));

    // Hash and message lose their outer blanks, while the line break and the 01 byte inside the
    // message stay. The path comes without slashes, and none is added at its end.
    auto answer = mox_post(address_of(server), "marketplace_negotiations_messages", kKey,
                           std::string("tok"), " h-1_A ", "  Hi \"you\" \\ \xc3\xa9\n&+~\x01 ", 77);

    ASSERT_TRUE(answer.ok()) << answer.error();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/2.0/marketplace_negotiations_messages");
        EXPECT_THAT(header_names(r), ElementsAre("Host", "Accept", "Content-Type", "User-Agent",
                                                 "secret-key", "secret_key", "Authorization",
                                                 "Content-Length"));
        EXPECT_EQ(r.header("Accept"), "application/json");
        EXPECT_EQ(r.header("User-Agent"), "VoidreachRevuvovu/1.3.2");
        EXPECT_EQ(r.header("secret-key"), kKey);
        EXPECT_EQ(r.header("secret_key"), kKey);
        EXPECT_EQ(r.header("Authorization"), "Bearer tok");
    }
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The members stand in alphabetical order, without blanks between them. The é goes out as raw
    // UTF-8, while quote, backslash, line break and the 01 byte are escaped.
    EXPECT_EQ(requests[0].body,
              "{\"hash\":\"h-1_A\",\"id_negotiation\":77,\"is_production\":1,"
              "\"message\":\"Hi \\\"you\\\" \\\\ \xc3\xa9\\n&+~\\u0001\"}");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    // The form has an order of its own, flag and message first, and leaves ~ alone while the 01
    // byte becomes %01.
    EXPECT_EQ(requests[1].body,
              "is_production=1&message=Hi+%22you%22+%5C+%C3%A9%0A%26%2B~%01&hash=h-1_A"
              "&id_negotiation=77");
    // Two attempts but one line: the log notes the success of the whole call.
    EXPECT_THAT(take_debug_log_lines(), ElementsAre("mox_post ok"));
}

TEST(MoxPost, SendsAMessageOfExactlyTheLimit) {
    TlsTestServer server;
    server.enqueue(json_reply(200, "{}"));
    const std::string message(kMaxMessageBytes, 'm');
    auto answer = mox_post(address_of(server), kPath, kKey, std::nullopt, "h", message, std::nullopt);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(server.requests().at(0).body, "{\"hash\":\"h\",\"is_production\":1,\"message\":\"" + message + "\"}");
    take_debug_log_lines();
}

// An attempt as seen by the server: J or F, the production flag, then "h" when
// the body carries the hash and "i" when it carries the id.
std::string attempt_of(const RecordedRequest& r) {
    std::string out;
    bool hash = false, id = false;
    int production = -1;
    if (r.header("Content-Type") == "application/json") {
        // parse() and at() throw on a body that is not JSON or lacks the flag, so such a request
        // fails the test at once.
        const auto body = nlohmann::json::parse(r.body);
        out = "J";
        production = body.at("is_production").get<int>();
        hash = body.contains("hash");
        id = body.contains("id_negotiation");
    } else {
        out = "F";
        // Expects the flag as the first field; a body that starts in another way is counted as 0.
        production = r.body.starts_with("is_production=1") ? 1 : 0;
        // The leading & keeps message text from being mistaken for a field, as an & inside the
        // message is sent as %26.
        hash = r.body.find("&hash=") != std::string::npos;
        id = r.body.find("&id_negotiation=") != std::string::npos;
    }
    out += std::to_string(production);
    if (hash) out += "h";
    if (id) out += "i";
    return out;
}

// One run of the ladder. Reply n answers attempt n, so both lists have the same length; one
// attempt too many would get the server's 599 and show up as an extra code.
struct LadderCase {
    std::string name;
    std::string hash;
    std::optional<std::int64_t> id;
    std::vector<ScriptedReply> replies;
    std::vector<std::string> attempts;
    std::string answer;  // the answer's JSON text
    bool logged;         // "mox_post ok" written once
};

ScriptedReply status_reply(int code, const std::string& status) {
    return json_reply(code, "{\"status\":\"" + status + "\"}");
}

// Posts "hello" against the case's scripted replies and checks the attempts made,
// the answer and the log.
void expect_ladder(const LadderCase& c) {
    TlsTestServer server;
    for (const auto& r : c.replies) server.enqueue(r);
    auto answer = mox_post(address_of(server), kPath, kKey, std::nullopt, c.hash, "hello", c.id);
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(answer->dump(), c.answer) << c.name;
    std::vector<std::string> attempts;
    for (const auto& r : server.requests()) attempts.push_back(attempt_of(r));
    EXPECT_THAT(attempts, ElementsAreArray(c.attempts)) << c.name;
    const auto lines = take_debug_log_lines();
    if (c.logged) {
        EXPECT_THAT(lines, ElementsAre("mox_post ok")) << c.name;
    } else {
        EXPECT_THAT(lines, IsEmpty()) << c.name;
    }
}

TEST(MoxPost, RunsTheLadderOfAttempts) {
    // The attempts are: 1 JSON and 2 form with flag 1, 3 JSON and 4 form with flag 0, 5 JSON with
    // the hash alone, 6 JSON with the id alone. A missing field leads from JSON to the form, an
    // unknown negotiation to flag 0 or the split. Traced in "all six": mm after J1hi gives F1hi,
    // nnf gives J0hi, mid gives F0hi, x gives J1h, nnf gives J1i, and the last refusal is the
    // answer.
    const auto nnf = status_reply(404, "negotiation_not_found");
    const auto mm = status_reply(400, "missing_message");
    const auto mid = status_reply(400, "missing_id_negotiation_or_hash");
    const auto ok = json_reply(200, R"({"status":"ok","id":9})");
    // An id of zero counts as absent, and a malformed hash is dropped when there is an id, so
    // those runs have one identifier and end without a split. A 200 with an empty or blank body is
    // answered as status ok. On a failed reply, an empty status or one saying OK gives way to
    // http_ and the code, so that a refusal cannot read as a success.
    const LadderCase cases[] = {
        {"first success", "h1", 77, {ok}, {"J1hi"}, R"({"status":"ok","id":9})", true},
        {"empty body", "h1", 77, {json_reply(200, "")}, {"J1hi"}, R"({"status":"ok"})", true},
        {"blank body", "h1", 77, {json_reply(200, " \r\n ")}, {"J1hi"}, R"({"status":"ok"})", true},
        {"no status", "h1", 77, {json_reply(200, R"({"id":5})")}, {"J1hi"}, R"({"id":5})", true},
        {"capital OK", "h1", 77, {status_reply(200, "OK")}, {"J1hi"}, R"({"status":"OK"})", true},
        // Full Unicode lower-casing: the Kelvin sign lowers to "k".
        {"Kelvin OK", "h1", 77, {status_reply(200, "O\u212A")}, {"J1hi"}, "{\"status\":\"O\xe2\x84\xaa\"}", true},
        {"form after missing", "h1", 77, {mm, ok}, {"J1hi", "F1hi"}, R"({"status":"ok","id":9})", true},
        {"stop after form", "h1", 77, {mid, status_reply(400, "negotiation_closed")},
         {"J1hi", "F1hi"}, R"({"status":"negotiation_closed"})", false},
        {"split, 6 answers", "h1", 77, {nnf, nnf, nnf, ok}, {"J1hi", "J0hi", "J1h", "J1i"},
         R"({"status":"ok","id":9})", true},
        {"split, 5 succeeds", "h1", 77, {nnf, nnf, ok}, {"J1hi", "J0hi", "J1h"},
         R"({"status":"ok","id":9})", true},
        {"all six", "h1", 77, {mm, nnf, mid, status_reply(400, "x"), nnf, status_reply(400, "last")},
         {"J1hi", "F1hi", "J0hi", "F0hi", "J1h", "J1i"}, R"({"status":"last"})", false},
        {"hash only: no split", "h1", std::nullopt, {nnf, nnf}, {"J1h", "J0h"},
         R"({"status":"negotiation_not_found"})", false},
        {"id zero: no split", "h1", 0, {nnf, mm, nnf}, {"J1h", "J0h", "F0h"},
         R"({"status":"negotiation_not_found"})", false},
        {"bad hash, id only", "ab cd", 77, {nnf, nnf}, {"J1i", "J0i"},
         R"({"status":"negotiation_not_found"})", false},
        {"service refusal", "h1", 77, {status_reply(401, "invalid_secret_key")}, {"J1hi"},
         R"({"status":"invalid_secret_key"})", false},
        {"refused, empty status", "h1", 77, {status_reply(400, "")}, {"J1hi"},
         R"({"status":"http_400"})", false},
        {"refused, status OK", "h1", 77, {status_reply(500, "OK")}, {"J1hi"},
         R"({"status":"http_500"})", false},
        {"redirect", "h1", 77, {reply_of(302, R"({"status":"ok"})", {{"Location", "/x"}})},
         {"J1hi"}, R"({"status":"http_302"})", false},
        {"html error", "h1", 77, {reply_of(502, "<html>bad gateway</html>")}, {"J1hi"},
         R"({"status":"http_502"})", false},
        {"reply too deep", "h1", 77, {json_reply(200, nested_arrays(513))}, {"J1hi"},
         R"({"status":"mox_json:reply nested deeper than 512 levels"})", false},
        // A refusal nested too deep is not read for its status.
        {"refusal too deep", "h1", 77,
         {json_reply(400, R"({"status":"missing_message","x":)" + nested_arrays(600) + "}")},
         {"J1hi"}, R"({"status":"http_400"})", false},
    };
    for (const auto& c : cases) expect_ladder(c);
}

// A 4xx is the service's refusal even when its body names no status: the message
// was not taken, so the ladder goes on wherever the steps go on after any status.
TEST(MoxPost, ARefusalStatedOnlyByTheHttpStatusGoesOnAsTheStepsSay) {
    const auto nnf = status_reply(404, "negotiation_not_found");
    const auto mm = status_reply(400, "missing_message");
    const auto bearer = reply_of(403, "invalid bearer", {{"Content-Type", "text/plain"}});
    const auto html = reply_of(404, "<html><body>Not Found</body></html>", {{"Content-Type", "text/html"}});
    const auto ok = json_reply(200, R"({"status":"ok","id":9})");
    // 24 bytes are announced and 4 sent, so the body cannot be read in full. The 403 has arrived
    // by then and settles that the message was refused, so the next attempt may follow.
    auto cut = reply_of(403, "invalid bearer, and more");
    cut.cut_after = 4;
    // In "html 404 at 4" nnf moves J1hi to J0hi, mm moves that to F0hi, and the page without a
    // status still moves on to J1h, where ok ends the run. In "refused to the end" the answer is
    // that of the last attempt, a 401 with an empty body: http_401.
    const LadderCase cases[] = {
        {"bearer refused at 3", "h1", 77, {nnf, bearer, ok}, {"J1hi", "J0hi", "J1h"},
         R"({"status":"ok","id":9})", true},
        {"html 404 at 4", "h1", 77, {nnf, mm, html, ok}, {"J1hi", "J0hi", "F0hi", "J1h"},
         R"({"status":"ok","id":9})", true},
        {"bearer refused at 5", "h1", 77, {nnf, nnf, bearer, ok}, {"J1hi", "J0hi", "J1h", "J1i"},
         R"({"status":"ok","id":9})", true},
        {"refusal naming ok at 3", "h1", 77, {nnf, status_reply(409, "OK"), ok}, {"J1hi", "J0hi", "J1h"},
         R"({"status":"ok","id":9})", true},
        {"refusal cut short at 3", "h1", 77, {nnf, cut, ok}, {"J1hi", "J0hi", "J1h"},
         R"({"status":"ok","id":9})", true},
        {"refused to the end", "h1", 77, {nnf, bearer, html, reply_of(401, "")},
         {"J1hi", "J0hi", "J1h", "J1i"}, R"({"status":"http_401"})", false},
        // Without both identifiers there is no split: the refusal is the answer.
        {"bearer refused at 3, hash only", "h1", std::nullopt, {nnf, bearer}, {"J1h", "J0h"},
         R"({"status":"access_denied"})", false},
        // After attempt 1 only a missing field or an unknown negotiation goes on.
        {"bearer refused at 1", "h1", 77, {bearer}, {"J1hi"}, R"({"status":"access_denied"})", false},
    };
    for (const auto& c : cases) expect_ladder(c);
}

struct NoVerdictCase {
    std::string name;
    std::vector<ScriptedReply> replies;
    std::vector<std::string> attempts;
    std::string status_start;  // how the answer's status begins
};

// Once a request has gone out, a failure that leaves the service's verdict unknown
// may hide a message it took: the next attempt would post it a second time.
TEST(MoxPost, AnAttemptWithoutTheServicesAnswerEndsTheLadder) {
    const auto nnf = status_reply(404, "negotiation_not_found");
    const auto mm = status_reply(400, "missing_message");
    auto late = status_reply(200, "ok");  // taken, but answered after the time-out
    late.stall = std::chrono::seconds(60);
    // Cut like the 403 in the test before, but on a 200: the message may have been taken, so the
    // run ends with mox_read instead of going on.
    auto cut = json_reply(200, R"({"status":"ok"})");
    cut.cut_after = 4;
    // Each run fails past attempt 1, where a plain refusal would have led on. A 502 or a 303 is no
    // 4xx and leaves open what became of the message, so these stop the run as well.
    const NoVerdictCase cases[] = {
        {"late answer to 3", {nnf, late}, {"J1hi", "J0hi"}, "mox_net:"},
        {"late answer to 4", {nnf, mm, late}, {"J1hi", "J0hi", "F0hi"}, "mox_net:"},
        {"late answer to 5", {nnf, nnf, late}, {"J1hi", "J0hi", "J1h"}, "mox_net:"},
        {"cut answer to 3", {nnf, cut}, {"J1hi", "J0hi"}, "mox_read:"},
        {"unparsable answer to 3", {nnf, json_reply(200, "not json")}, {"J1hi", "J0hi"}, "mox_json:"},
        {"html error to 3", {nnf, reply_of(502, "<html>bad gateway</html>")}, {"J1hi", "J0hi"},
         "http_502"},
        {"redirect to 4", {nnf, mm, reply_of(303, "", {{"Location", "/x"}})},
         {"J1hi", "J0hi", "F0hi"}, "http_303"},
    };
    for (const auto& c : cases) {
        TlsTestServer server;
        for (const auto& r : c.replies) server.enqueue(r);
        auto answer = mox_post(address_of(server, std::chrono::seconds(2)), kPath, kKey,
                               std::nullopt, "h1", "hello", 77);
        ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
        EXPECT_THAT(answer.value()["status"].get<std::string>(), StartsWith(c.status_start))
            << c.name;
        std::vector<std::string> attempts;
        for (const auto& r : server.requests()) attempts.push_back(attempt_of(r));
        EXPECT_THAT(attempts, ElementsAreArray(c.attempts)) << c.name;
        EXPECT_THAT(take_debug_log_lines(), IsEmpty()) << c.name;
    }
}

TEST(MoxPost, FailuresWithoutAReplyBecomeTheAnswersStatus) {
    TlsTestServer server;
    auto stalled = status_reply(200, "ok");
    stalled.stall = std::chrono::seconds(60);
    server.enqueue(stalled);
    auto timed_out = mox_post(address_of(server, std::chrono::seconds(2)), kPath, kKey,
                              std::nullopt, "h1", "hello", 77);
    ASSERT_TRUE(timed_out.ok());
    EXPECT_THAT(timed_out.value()["status"].get<std::string>(), StartsWith("mox_net:"));
    // A time-out at the first attempt is not tried again either, since the service may have taken
    // the message. The server records a request before it stalls, so the count is reliable.
    EXPECT_EQ(server.requests().size(), 1u);

    TlsTestServer other;
    other.enqueue(json_reply(200, "not json"));
    auto unreadable = mox_post(address_of(other), kPath, kKey, std::nullopt, "h1", "hello", 77);
    ASSERT_TRUE(unreadable.ok());
    EXPECT_THAT(unreadable.value()["status"].get<std::string>(), StartsWith("mox_json:"));
    EXPECT_EQ(other.requests().size(), 1u);
    EXPECT_THAT(take_debug_log_lines(), IsEmpty());
}

}  // namespace
}  // namespace vdr::net::test
