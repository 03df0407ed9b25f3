/*
 * Drives mox_get against a local TLS server and checks both ends of the exchange: what the server
 * recorded and what the caller got back. A test scripts replies with enqueue or always, calls
 * mox_get with address_of(server), then reads server.requests(). Queued replies are used up from
 * the front, so the calls must follow the order of the enqueues. A reply comes back as parsed JSON
 * or as a short error text. The escape tests call parse_mox_reply directly and need no server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/net/mox_client.hpp"
#include "net_test_support.hpp"

namespace vdr::net::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(MoxGet, SendsTheSharedHeadersInOrderAndAnswersTheReplyAsParsed) {
    TlsTestServer server;
    // A 200 counts as an answer even though its own status says "error". The members are not in
    // alphabetical order, so the dump matches only if parsing keeps them as they came: z, then a
    // with y before b, then status.
    server.enqueue(json_reply(200, R"({"z":1,"a":{"y":2,"b":3},"status":"error"})"));

    // Path, key and token each carry blanks that must be gone from the request. The slash in front
    // of the path goes too, while the one at its end stays, which gives /2.0/user_notifications/.
    auto answer = mox_get(address_of(server), " /user_notifications/ ", std::string(" ") + kKey + "\t",
                          std::string("  tok-1  "));

    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->dump(), R"({"z":1,"a":{"y":2,"b":3},"status":"error"})");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/2.0/user_notifications/");
    EXPECT_THAT(header_names(r), ElementsAre("Host", "Accept", "User-Agent", "secret-key",
                                             "secret_key", "Authorization"));
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("User-Agent"), "VoidreachRevuvovu/1.3.2");
    EXPECT_EQ(r.header("secret-key"), kKey);
    EXPECT_EQ(r.header("secret_key"), kKey);
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    EXPECT_THAT(r.body, IsEmpty());
}

TEST(MoxGet, ABearerOfBlanksSendsNoAuthorization) {
    TlsTestServer server;
    server.always(json_reply(200, "[]"));
    // A missing token and one that trims to nothing must look the same to the server: no
    // Authorization header, rather than a bare "Bearer".
    for (const std::optional<std::string>& bearer :
         {std::optional<std::string>(), std::optional<std::string>(" \t ")}) {
        ASSERT_TRUE(mox_get(address_of(server), "user_notifications/", kKey, bearer).ok());
    }
    for (const auto& r : server.requests()) {
        EXPECT_THAT(header_names(r), ElementsAre("Host", "Accept", "User-Agent", "secret-key",
                                                 "secret_key"));
    }
}

struct RefusalCase {
    std::string path;
    std::string key;
    std::optional<std::string> bearer;
    std::string error;
};

TEST(MoxGet, RefusesBadKeysAndPathsBeforeAnyRequest) {
    // The first key has 18 bytes as given but 15 once trimmed, one short of kKey. A control byte
    // in the middle or at the end of a key is refused. A token with a line break, which would
    // otherwise start a header of its own, gets the same missing_secret_key. Two dots are refused
    // even in a query. The literal "0123456789\x01" is split because the hex escape would
    // otherwise swallow the letters after it.
    const RefusalCase cases[] = {
        {"user_notifications/", "0123456789abcde   ", std::nullopt, "missing_secret_key"},
        {"nowhere", "0123456789abcde", std::nullopt, "missing_secret_key"},  // key checked first
        {"user_notifications/", "0123456789\x01" "abcdef", std::nullopt, "missing_secret_key"},
        {"user_notifications/", "0123456789abcdef\x7f", std::nullopt, "missing_secret_key"},
        {"user_notifications/", kKey, "tok\r\nX-Injected: 1", "missing_secret_key"},
        {"User_notifications/", kKey, std::nullopt, "bad_path"},
        {"user_notifications/https://elsewhere.example/", kKey, std::nullopt, "bad_path"},
        {"user_notifications/../admin", kKey, std::nullopt, "bad_path"},
        {"marketplace_negotiations/?q=..", kKey, std::nullopt, "bad_path"},
        {"inventory/", kKey, std::nullopt, "bad_path"},
        {"", kKey, std::nullopt, "bad_path"},
        {"user_notifications/\r\nHost: elsewhere", kKey, std::nullopt, "bad_path"},
        {"user_notifications/\x7f", kKey, std::nullopt, "bad_path"},
        // The service decodes escapes, so dots written as escapes count as dots.
        {"user_notifications/%2e%2e/admin", kKey, std::nullopt, "bad_path"},
        {"user_notifications/%2E%2E/admin", kKey, std::nullopt, "bad_path"},
        {"marketplace_negotiations/.%2e/x", kKey, std::nullopt, "bad_path"},
        {"marketplace_negotiations_messages/?hash=%2e.", kKey, std::nullopt, "bad_path"},
    };
    TlsTestServer server;
    for (const auto& c : cases) {
        auto answer = mox_get(address_of(server), c.path, c.key, c.bearer);
        ASSERT_FALSE(answer.ok()) << c.path;
        EXPECT_EQ(answer.error(), c.error) << c.path;
    }
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST(MoxGet, AppendsTheCleanedPathUnchanged) {
    // The pairs hold the path as given and the target as sent. Only outer blanks and leading
    // slashes are removed; escapes such as %2F and %2e stay undecoded. The allowed names work as
    // prefixes, so user_notificationsXYZ passes, and a single dot is no reason to refuse.
    const std::pair<std::string, std::string> cases[] = {
        {"///user_notifications/", "/2.0/user_notifications/"},
        {"user_notifications", "/2.0/user_notifications"},
        {"/marketplace_negotiations_messages/?hash=ab%2Fc", "/2.0/marketplace_negotiations_messages/?hash=ab%2Fc"},
        {" user_notificationsXYZ ", "/2.0/user_notificationsXYZ"},
        {"/marketplace_negotiations/./x", "/2.0/marketplace_negotiations/./x"},
        {"/marketplace_negotiations/%2e/x", "/2.0/marketplace_negotiations/%2e/x"},
    };
    TlsTestServer server;
    server.always(json_reply(200, "{}"));
    // Eight two-byte characters are sixteen bytes: a long enough key.
    const std::string key = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    for (const auto& [path, target] : cases) {
        auto answer = mox_get(address_of(server), path, key, std::nullopt);
        ASSERT_TRUE(answer.ok()) << path << ": " << answer.error();
        EXPECT_EQ(server.requests().back().target, target);
    }
}

struct ReplyCase {
    ScriptedReply reply;
    std::string error;  // exact, or the prefix when it ends in ":"
};

TEST(MoxGet, TurnsFailedRepliesIntoTheirErrorTexts) {
    auto html = reply_of(500, "<html><body>Oops</body></html>", {{"Content-Type", "text/html"}});
    auto bearer_text = reply_of(403, "Invalid Bearer token", {{"Content-Type", "text/plain"}});
    auto redirect = reply_of(302, R"({"status":"ok"})", {{"Location", "/2.0/elsewhere"}});
    // A string status of a failed reply is passed on untouched, trailing blank and empty text
    // included. A status that is no string falls back to the code, so 5 under a 400 gives
    // http_400, unless the body speaks of an invalid bearer, in capitals or not, which gives
    // access_denied. The 302 is an error although its body says ok. A 200 fails too when its body
    // is empty or has text after the JSON value.
    const ReplyCase cases[] = {
        {json_reply(401, R"({"status":"invalid_secret_key"})"), "invalid_secret_key"},
        {json_reply(404, R"({"status":"Not_Found "})"), "Not_Found "},
        {bearer_text, "access_denied"},
        {html, "http_500"},
        {json_reply(400, R"({"status":""})"), ""},
        {json_reply(400, R"({"status":5})"), "http_400"},
        {json_reply(400, R"({"status":5,"detail":"INVALID BEARER"})"), "access_denied"},
        {redirect, "http_302"},
        {json_reply(200, ""), "mox_json:"},
        {json_reply(200, R"({"a":1} trailing)"), "mox_json:"},
    };
    TlsTestServer server;
    for (const auto& c : cases) server.enqueue(c.reply);
    for (const auto& c : cases) {
        auto answer = mox_get(address_of(server), "user_notifications/", kKey, std::nullopt);
        ASSERT_FALSE(answer.ok()) << c.reply.status << " " << c.reply.body;
        if (c.error.ends_with(':')) {
            EXPECT_THAT(answer.error(), StartsWith(c.error)) << c.reply.body;
        } else {
            EXPECT_EQ(answer.error(), c.error) << c.reply.body;
        }
    }
}

// Two levels give {"a":{"a":1}}. The number in the middle adds no level of its own.
std::string nested_objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    return text + "1" + std::string(levels, '}');
}

TEST(MoxGet, RefusesRepliesNestedDeeperThanTheLimit) {
    const std::string refused = "mox_json:reply nested deeper than 512 levels";
    std::string wide = "[";  // many members, little depth
    // 20,000 numbers and one nested value make 20,001 members but only four levels, so a limit
    // that counted members instead of depth would show here.
    for (int i = 0; i < 20'000; ++i) wide += "1,";
    wide += nested_arrays(3) + "]";
    // Arrays and objects count alike: in the mixed rows the outer array and the object are two
    // levels, so 510 more make 512 and pass, while 511 make 513 and are refused.
    const std::pair<std::string, std::string> cases[] = {  // reply, error ("" for answered as is)
        {nested_arrays(512), ""},
        {nested_arrays(513), refused},
        {nested_objects(512), ""},
        {nested_objects(513), refused},
        {"[1,{\"a\":" + nested_arrays(510) + "},\"b\"]", ""},
        {"[1,{\"a\":" + nested_arrays(511) + "},\"b\"]", refused},
        {wide, ""},
        {nested_arrays(50'000), refused},
        {std::string(50'000, '['), refused},  // refused before the missing ends are noticed
    };
    TlsTestServer server;
    for (const auto& c : cases) server.enqueue(json_reply(200, c.first));
    for (const auto& [reply, error] : cases) {
        auto answer = mox_get(address_of(server), "user_notifications/", kKey, std::nullopt);
        if (error.empty()) {
            ASSERT_TRUE(answer.ok()) << reply.size() << ": " << answer.error();
            EXPECT_EQ(answer->dump(), reply);
        } else {
            EXPECT_EQ(answer.ok() ? "answered" : answer.error(), error) << reply.size();
        }
    }
}

TEST(MoxGet, ReadsInvalidUtf8AsReplacementCharacters) {
    TlsTestServer server;
    // The byte ff can start no character and becomes one U+FFFD; e2 82 is a three-byte character
    // cut short and also becomes one, not two. The closing quote after it must survive. The
    // literal is split so that b is not read as part of the hex escape.
    server.enqueue(json_reply(200, "{\"m\":\"a\xff" "b\xe2\x82\"}"));
    auto answer = mox_get(address_of(server), "user_notifications/", kKey, std::nullopt);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value()["m"], "a\xef\xbf\xbd" "b\xef\xbf\xbd");
}

TEST(MoxGet, ReadsAnEscapeOfHalfACharacterAsAReplacementCharacter) {
    const std::string fffd = "\xef\xbf\xbd";
    const std::pair<std::string, std::string> cases[] = {  // string as sent, as read
        {R"(a\ud800b)", "a" + fffd + "b"},                  // lone high
        {R"(a\uDC00b)", "a" + fffd + "b"},                  // lone low
        {R"(\ud800)", fffd},                                // high at the end
        {R"(\udc00\ud800)", fffd + fffd},                   // a pair the wrong way round
        {R"(\ud800\u0041)", fffd + "A"},                    // high, then no low
        {R"(\ud800\ud83d\ude00)", fffd + "\xf0\x9f\x98\x80"},  // a lone high before a pair
        {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},            // a pair stays
        {R"(\\ud800)", R"(\ud800)"},                        // an escaped backslash, then text
        {R"(\\\ud800)", "\\" + fffd},
        {R"(\"\ud800)", "\"" + fffd},
    };
    for (const auto& [sent, read] : cases) {
        // The case sits in a nested value with more text behind it: "kept" and the second escape
        // under "k" show that a replacement neither shifts nor ends the reading of what follows.
        const std::string text = R"({"notifications":[{"m":")" + sent + R"("},{"m":"kept"}],"k":"\ud800"})";
        auto reply = parse_mox_reply(text);
        ASSERT_TRUE(reply.ok()) << sent << ": " << reply.error();
        EXPECT_EQ(reply.value()["notifications"][0]["m"], read) << sent;
        EXPECT_EQ(reply.value()["notifications"][1]["m"], "kept") << sent;
        EXPECT_EQ(reply.value()["k"], fffd) << sent;
    }
    // Outside a string the text is left to the reader, which refuses it.
    EXPECT_FALSE(parse_mox_reply(R"([\ud800])").ok());
    EXPECT_EQ(parse_mox_reply(R"({"\ud800":1})").value().begin().key(), fffd);
}

TEST(MoxGet, ReadsBodiesUpToTheLimitAndNoFurther) {
    TlsTestServer server;
    // The two quotes count towards the limit, hence the minus 2. With one blank more the text is
    // still valid JSON but one byte too long, so it is the length that gets it refused.
    const std::string at_limit = "\"" + std::string(kTextBodyLimit - 2, 'a') + "\"";
    server.enqueue(json_reply(200, at_limit));
    server.enqueue(json_reply(200, at_limit + " "));

    auto fits = mox_get(address_of(server), "user_notifications/", kKey, std::nullopt);
    ASSERT_TRUE(fits.ok()) << fits.error().substr(0, 200);
    EXPECT_EQ(fits->get_ref<const std::string&>().size(), kTextBodyLimit - 2);

    auto too_long = mox_get(address_of(server), "user_notifications/", kKey, std::nullopt);
    ASSERT_FALSE(too_long.ok());
    EXPECT_THAT(too_long.error(), StartsWith("mox_read:"));
}

TEST(MoxGet, AStalledReplyFailsAtTheTimeOut) {
    TlsTestServer server;
    ScriptedReply stalled = json_reply(200, "{}");
    stalled.stall = std::chrono::seconds(60);
    server.enqueue(stalled);

    const auto started = std::chrono::steady_clock::now();
    auto answer = mox_get(address_of(server, std::chrono::seconds(1)), "user_notifications/",
                          kKey, std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(answer.ok());
    EXPECT_THAT(answer.error(), StartsWith("mox_net:"));
    EXPECT_LT(waited, std::chrono::seconds(30));  // the time-out ended it, not the server
}

TEST(MoxGet, ARedirectIsNotFollowed) {
    TlsTestServer second;
    TlsTestServer first;
    // The target is a second live server, so a client that followed the redirect would leave a
    // request there. That server is declared first because its address is needed here.
    first.enqueue(reply_of(302, "", {{"Location", second.base_url() + "/2.0/user_notifications/"}}));

    auto answer = mox_get(address_of(first), "user_notifications/", kKey, std::string("tok"));

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "http_302");
    EXPECT_THAT(second.requests(), IsEmpty());
}

TEST(MoxGet, FailsWithoutTheTestAuthority) {
    TlsTestServer server;
    server.always(json_reply(200, "{}"));
    // Built by hand, since address_of would name the CA file that vouches for the server's
    // self-signed certificate. Without that file the handshake has to fail.
    ServiceAddress untrusted{server.base_url(), "", std::chrono::seconds(8)};

    auto answer = mox_get(untrusted, "user_notifications/", kKey, std::nullopt);

    ASSERT_FALSE(answer.ok());
    EXPECT_THAT(answer.error(), StartsWith("mox_net:"));
    EXPECT_THAT(answer.error(), HasSubstr("certificate"));
    EXPECT_THAT(server.requests(), IsEmpty());  // nothing, the key included, was sent
}

}  // namespace
}  // namespace vdr::net::test
