// The page-call router as the simulated backend runs it: the grant, the layer's
// own calls and the sender it stamps on events, malformed and too deeply nested
// messages, one answer a call.
#include "platform/page_calls.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/sim/sim.hpp"
#include "platform/threads.hpp"

namespace sim = vdr::sim;
using vdr::sim::OpKind;
namespace p = vdr::platform;
using p::AnswerJson;
using p::Json;

namespace {

// A few commands with each way a handler can answer, or fail to.
bool probe_commands(p::App&, p::Invoke& call) {
    const std::string& c = call.command;
    if (c == "echo") {
        // The arguments go through text into the answer's type, so the answer shows exactly what
        // the router handed over; a message without args comes back as an empty object.
        call.respond.resolve(AnswerJson::parse(call.args.dump()));
    } else if (c == "twice") {
        // Three answers to one call: the test expects "first" and a count of one, so the two later
        // ones must have no effect.
        call.respond.resolve("first");
        call.respond.reject("second");
        call.respond.resolve("third");
    } else if (c == "drop") {
        // keeps no responder: the router answers for it
    } else if (c == "throws") {
        // The text of a std::exception becomes the call's error, here "handler broke".
        throw std::runtime_error("handler broke");
    } else if (c == "throwsOther") {
        // An int carries no text, so the expected error is made from the command's name: "command
        // throwsOther failed".
        throw 42;
    } else if (c == "answerThenThrow") {
        // The answer is given before the throw, so the page must get "kept" and the exception must
        // not turn into a second answer.
        call.respond.resolve("kept");
        throw std::runtime_error("too late");
    } else if (c == "worker") {
        // The thread may outlive the handler and its reference to the call, so it gets its own
        // copy of the responder.
        auto respond = call.respond;
        // This answer may still be pending when the handler returns, and the router must not take
        // it for a dropped call like the one of "drop".
        EXPECT_TRUE(p::spawn_thread([respond] { respond.resolve(AnswerJson{{"from", "worker"}}); }));
    } else {
        // False says the command is not known here, which the page sees as "command nope not
        // found". The other branches return true, even "drop", which knows its command but gives
        // no answer.
        return false;
    }
    return true;
}

// Each test gets a fresh simulated app with two windows of different grants: "main" may call every
// probe command and "other" only "echo". Tests post raw message texts through post() and then look
// at the answer and at the operations the simulation recorded.
class PageCalls : public ::testing::Test {
protected:
    void SetUp() override {
        p::AppBuilder b;
        b.command_handler = probe_commands;
        p::AppContext c;
        // The name and the version are what the "app" calls are expected to answer, so a change
        // here must be made in the case tables too.
        c.product_name = "Router Probe";
        c.version = "4.5.6";
        // "nope" is granted, but no handler knows it.
        c.grants = {{"main", {"echo", "twice", "drop", "throws", "throwsOther", "answerThenThrow", "worker", "nope"}},
                    {"other", {"echo"}}};
        c.main_window.label = "main";
        c.main_window.page = "index.html";
        sim::start(std::move(b), std::move(c));
        ASSERT_TRUE(sim::ready().ok());
        p::WindowOptions o;
        o.label = "other";
        o.page = "other.html";
        // The main window comes from the context at the start; this one is built afterwards, and
        // the pump lets that finish before a test posts from it.
        ASSERT_TRUE(p::build_window(sim::app(), o).ok());
        sim::pump();
    }
    void TearDown() override { sim::stop(); }

    // Posts a text as a window's page would and returns a copy of the finished call. It checks the
    // answer count, so each test that uses it also checks that its calls are answered exactly
    // once.
    sim::PageCall post(const std::string& text, const std::string& label = "main") {
        // The call record is filled in later: its fields count only after the advance below has
        // let the handler, or a worker thread, answer.
        auto c = sim::page_post(label, text);
        sim::advance(10);
        // Some messages are hundreds of thousands of characters long, so a failure prints only
        // their first 200.
        EXPECT_EQ(c->answers, 1) << text.substr(0, 200);
        return *c;
    }
};

// The inner value adds no level of its own: nested(2) is [[0]], two levels.
std::string nested(int levels, const std::string& inner = "0") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

// `value` counts only for cases that are ok and `error` only for the others; the unused one is a
// filler.
TEST_F(PageCalls, EachCallIsAnsweredOnceWhateverItsHandlerDoes) {
    struct Case {
        const char* message;
        bool ok;
        AnswerJson value;
        const char* error;
    };
    // The opacity cases try both sides of the upper bound (1 passes, 1.5 does not), a value below
    // 0, a number given as text and a missing value; the refused ones share one error. Likewise an
    // empty kind, no kind, an array around the message, a missing closing brace and an empty text
    // are all "malformed page call", while a well-formed but unknown kind is named in its error.
    const Case cases[] = {
        {R"({"kind":"invoke","cmd":"echo","args":{"a":[1,"two",null]}})", true, {{"a", {1, "two", nullptr}}}, ""},
        {R"({"kind":"invoke","cmd":"echo"})", true, AnswerJson::object(), ""},
        {R"({"kind":"invoke","cmd":"twice"})", true, "first", ""},
        {R"({"kind":"invoke","cmd":"drop"})", false, nullptr, "command drop gave no answer"},
        {R"({"kind":"invoke","cmd":"throws"})", false, nullptr, "handler broke"},
        {R"({"kind":"invoke","cmd":"throwsOther"})", false, nullptr, "command throwsOther failed"},
        {R"({"kind":"invoke","cmd":"answerThenThrow"})", true, "kept", ""},
        {R"({"kind":"invoke","cmd":"worker"})", true, {{"from", "worker"}}, ""},
        {R"({"kind":"invoke","cmd":"nope"})", false, nullptr, "command nope not found"},
        {R"({"kind":"app","call":"version"})", true, "4.5.6", ""},
        {R"({"kind":"app","call":"name"})", true, "Router Probe", ""},
        {R"({"kind":"app","call":"identifier"})", false, nullptr, "unknown page call app"},
        {R"({"kind":"openUrl","url":"https://example.test/x"})", true, nullptr, ""},
        {R"({"kind":"openUrl","url":"file:///etc/passwd"})", false, nullptr, "url scheme not allowed"},
        {R"({"kind":"opacity","value":0.96})", true, nullptr, ""},
        {R"({"kind":"opacity","value":1})", true, nullptr, ""},
        {R"({"kind":"opacity","value":1.5})", false, nullptr, "the window opacity must be a number from 0 to 1"},
        {R"({"kind":"opacity","value":-0.1})", false, nullptr, "the window opacity must be a number from 0 to 1"},
        {R"({"kind":"opacity","value":"0.5"})", false, nullptr, "the window opacity must be a number from 0 to 1"},
        {R"({"kind":"opacity"})", false, nullptr, "the window opacity must be a number from 0 to 1"},
        {R"({"kind":"teleport"})", false, nullptr, "unknown page call teleport"},
        {R"({"kind":""})", false, nullptr, "malformed page call"},
        {R"({"cmd":"echo"})", false, nullptr, "malformed page call"},
        {R"([{"kind":"invoke","cmd":"echo"}])", false, nullptr, "malformed page call"},
        {R"({"kind":"invoke","cmd":"echo")", false, nullptr, "malformed page call"},
        {"", false, nullptr, "malformed page call"},
    };
    for (const auto& c : cases) {
        auto got = post(c.message);
        EXPECT_EQ(got.ok, c.ok) << c.message << " " << got.error;
        if (c.ok) EXPECT_EQ(got.value, c.value) << c.message;
        else EXPECT_EQ(got.error, c.error) << c.message;
    }
    // Two openUrl messages were posted, and the one with the file scheme must be refused before
    // anything is opened.
    EXPECT_EQ(sim::ops_of(OpKind::OpenUrl).size(), 1u);
    // Only the two good opacities reached a window: the calling one.
    const auto faded = sim::ops_of(OpKind::Opacity);
    // Fatal on a wrong count, because the next line reads the first element.
    ASSERT_EQ(faded.size(), 2u);
    EXPECT_EQ(faded[0].target, "main");
}

TEST_F(PageCalls, EventsGoToEveryWindowOrToTheOneNamedFromTheCallingWindow) {
    // Drops what the start and the window building recorded, so that the list below holds only
    // what these messages caused.
    sim::clear_ops();
    EXPECT_TRUE(post(R"({"kind":"emit","event":"ping","payload":{"n":1}})").ok);
    EXPECT_TRUE(post(R"({"kind":"emitTo","label":"other","event":"direct","payload":"to you"})").ok);
    // Sending to a label without a window is no failure: the call succeeds, but nothing is
    // emitted, so `seen` has no entry for it.
    EXPECT_TRUE(post(R"({"kind":"emitTo","label":"nobody","event":"direct","payload":1})").ok);
    // An event without a payload goes out with null.
    EXPECT_TRUE(post(R"({"kind":"emit","event":"bare"})").ok);
    // The sender is the layer's: a message cannot name one, nor pass as the native side.
    EXPECT_TRUE(post(R"({"kind":"emit","event":"forged","payload":2,"sender":"main"})", "other").ok);
    EXPECT_TRUE(post(R"({"kind":"emitTo","label":"main","event":"forged","payload":3,"sender":""})", "other").ok);
    // One text per emitted event: the operation's kind, its target ("*" for all windows), then the
    // event, the payload and the sender.
    std::vector<std::string> seen;
    for (const auto& op : sim::ops())
        if (op.kind == OpKind::Emit || op.kind == OpKind::EmitAll)
            seen.push_back(sim::op_kind_name(op.kind) + " " + op.target + " " + op.detail);
    // Six messages give five entries, in the order they were posted. The last two come from
    // "other" although their messages named "main" and an empty sender.
    EXPECT_EQ(seen, (std::vector<std::string>{"emit_all * ping {\"n\":1} from main",
                                              "emit other direct \"to you\" from main", "emit_all * bare null from main",
                                              "emit_all * forged 2 from other", "emit main forged 3 from other"}));
}

TEST_F(PageCalls, AWindowCallsOnlyTheCommandsOfItsGrant) {
    struct Case {
        const char* label;
        const char* command;
        bool allowed;
    };
    // "nope" from "other" must fail with "not allowed" and not with "not found": the grant is
    // checked before any handler is asked, so the answer does not tell whether a command exists.
    // An allowed entry must also succeed, so a granted command that fails, such as "throws",
    // cannot stand here as allowed.
    const Case cases[] = {
        {"main", "echo", true}, {"main", "worker", true}, {"other", "echo", true},
        {"other", "worker", false}, {"other", "throws", false}, {"other", "nope", false},
        {"main", "granted to nobody", false},
    };
    for (const auto& c : cases) {
        // The command is pasted into the JSON unescaped, so the names in the table must hold no
        // quotes or backslashes.
        auto got = post(R"({"kind":"invoke","cmd":")" + std::string(c.command) + R"("})", c.label);
        EXPECT_EQ(got.ok, c.allowed) << c.label << " " << c.command << ": " << got.error;
        if (!c.allowed) {
            EXPECT_EQ(got.error, "command " + std::string(c.command) + " not allowed for this window");
        }
    }
    // The layer's own calls need no command.
    EXPECT_TRUE(post(R"({"kind":"app","call":"version"})", "other").ok);
}

TEST_F(PageCalls, OnlyGrantedWindowsOnTheAppOriginAreServed) {
    p::WindowOptions o;
    // This window shows the same page as "main" but its label is missing from the grants, so it is
    // the label that decides.
    o.label = "stranger";
    o.page = "index.html";
    ASSERT_TRUE(p::build_window(sim::app(), o).ok());
    sim::pump();
    struct Case {
        const char* label;
        std::optional<std::string> url;
    };
    // "main" has a grant, so its three refusals can only come from the url the call is said to
    // come from.
    const Case refused[] = {{"stranger", std::nullopt},
                            {"main", "https://example.com/index.html"},
                            {"main", "vdr://app.example/index.html"},
                            {"main", "about:blank"}};
    for (const auto& c : refused) {
        // Each of the four callers tries four kinds of call. An invoke is refused under its
        // command's name, the others under their kind.
        for (auto [message, error] :
             {std::pair{R"({"kind":"invoke","cmd":"echo"})", "command echo not allowed for this window"},
              std::pair{R"({"kind":"emit","event":"x"})", "emit not allowed for this window"},
              std::pair{R"({"kind":"app","call":"version"})", "app not allowed for this window"},
              std::pair{R"({"kind":"openUrl","url":"https://example.test/"})", "openUrl not allowed for this window"}}) {
            // Posted directly because post() takes no url; the single answer is therefore checked
            // here as well.
            auto call = sim::page_post(c.label, message, c.url);
            sim::pump();
            EXPECT_EQ(call->answers, 1);
            EXPECT_FALSE(call->ok);
            EXPECT_EQ(call->error, error) << c.label << " " << c.url.value_or("");
        }
    }
    // The refused emit and openUrl calls must have had no effect besides their error.
    EXPECT_TRUE(sim::ops_of(OpKind::EmitAll).empty());
    EXPECT_TRUE(sim::ops_of(OpKind::OpenUrl).empty());
}

TEST_F(PageCalls, DeepNestingIsRefusedWholeAndTheLimitItselfPasses) {
    const std::string refusal = "page call refused: nested deeper than 32 levels";
    // The message object is the first level, its args the second.
    const std::string at_limit = R"({"kind":"invoke","cmd":"echo","args":{"v":)" + nested(30) + "}}";
    // Two levels plus the 30 of nested(30) make 32, exactly the limit.
    auto ok = post(at_limit);
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.value.dump(), R"({"v":)" + nested(30) + "}");

    // At 100000 levels, code that recurses once per level could run out of stack, so an orderly
    // refusal is the point here. The same depth is tried with arrays, with objects and in an
    // event's payload.
    const std::string deep_args = R"({"kind":"invoke","cmd":"echo","args":{"v":)" + nested(100000) + "}}";
    const std::string deep_objects = R"({"kind":"invoke","cmd":"echo","args":)" +
                                     [] {
                                         // Each turn opens one object as the value of the one
                                         // before; the braces added at the end close them all.
                                         std::string s;
                                         for (int i = 0; i < 100000; ++i) s += R"({"a":)";
                                         s += "1";
                                         return s + std::string(100000, '}');
                                     }() + "}";
    const std::string deep_payload = R"({"kind":"emit","event":"e","payload":)" + nested(100000) + "}";
    // Two levels plus 31 make 33, the smallest depth that is refused.
    const std::string just_over = R"({"kind":"invoke","cmd":"echo","args":{"v":)" + nested(31) + "}}";
    // This is not valid JSON either, yet the nesting refusal is expected and not "malformed page
    // call": the depth is judged first.
    const std::string unclosed = R"({"kind":"invoke","cmd":"echo","args":)" + std::string(100000, '[');
    for (const std::string* text : {&deep_args, &deep_objects, &deep_payload, &just_over, &unclosed}) {
        auto got = post(*text);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, refusal);
    }
    // The deep payload belonged to an emit, which must not have gone out.
    EXPECT_TRUE(sim::ops_of(OpKind::EmitAll).empty());
}

TEST_F(PageCalls, BracketsInsideTextsAreNotNesting) {
    const std::string refusal = "page call refused: nested deeper than 32 levels";
    // Far more than 32, so counting even one of these runs as nesting would refuse the message.
    const std::string brackets(100, '[');
    struct Case {
        std::string args;  // JSON text of the echo's arguments
        bool refused;
    };
    // In the third case the text is a single backslash and ends at the next quote, so the arrays
    // after it count: 2 + 31 = 33, refused. A scan that missed that quote would take them for text
    // and let them pass. In the last case the 100 brackets of the key must add nothing to 2 + 30 =
    // 32.
    const Case cases[] = {
        {R"({"v":")" + brackets + R"("})", false},
        {R"({"v":"\")" + brackets + R"("})", false},            // an escaped quote does not end the text
        {R"({"v":"\\","w":)" + nested(31) + "}", true},         // an escaped backslash does not hide the quote after it
        {R"({")" + brackets + R"(":)" + nested(30) + "}", false},  // nor do brackets in a key
    };
    for (const Case& c : cases) {
        auto got = post(R"({"kind":"invoke","cmd":"echo","args":)" + c.args + "}");
        if (c.refused) {
            EXPECT_EQ(got.error, refusal) << c.args;
        } else {
            ASSERT_TRUE(got.ok) << c.args << ": " << got.error;
            // Both sides are parsed and written out again, so only content is compared, not
            // spacing or escapes. Each accepted case has a single key, so key order plays no part.
            EXPECT_EQ(got.value.dump(), Json::parse(c.args).dump()) << c.args;
        }
    }
}

}  // namespace
