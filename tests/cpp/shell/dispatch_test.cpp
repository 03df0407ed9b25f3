// The command table: routing by exact name, decoding by kind, one answer a call.
#include <gtest/gtest.h>

#include <algorithm>

#include <config_documents.hpp>

#include "../support/sim_program.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::sim::OpKind;
using vdr::platform::Json;

namespace {

// Starts a simulated program whose page calls go to the real dispatcher. Tests mostly go through
// call, which sends a request from the "main" window and waits for its answer; rejected_key builds
// on it to read decoding failures.
class Dispatch : public vdr::testing::SimProgramTest {
protected:
    void SetUp() override {
        vdr::platform::AppBuilder b;
        b.command_handler = vdr::shell::invoke_dispatch;
        auto context = vdr::shell::build_generated_context();
        // Every command's decoding from one window: which window may call what is
        // the grant's own test.
        for (auto name : vdr::shell::command_names()) context.grants["main"].emplace(name);
        start_program(std::move(b), std::move(context));
        // This state lives outside the program started here, so it is emptied before each test;
        // tracked_get then reports it as "[]".
        vdr::overlay::TrackedCardsJson.write([](std::string& v) { v.clear(); });
    }

    // The answer arrives while the simulation is pumped, so a command has to answer within that
    // one pump to pass. A copy of the call is returned.
    sim::PageCall call(const std::string& cmd, Json args) {
        auto c = sim::page_invoke("main", cmd, std::move(args));
        sim::pump();
        EXPECT_TRUE(c->answered) << cmd;
        return *c;
    }
    // The key named by an invalid-arguments rejection, or "" when the call
    // got past decoding.
    std::string rejected_key(const std::string& cmd, Json args) {
        // Takes the text between the prefix and the next backtick: "invalid args `dx` for command
        // `vdr_crafting_nudge`" gives "dx". An empty result does not mean success, since a failure
        // in the command's body gives it too.
        auto c = call(cmd, std::move(args));
        const std::string prefix = "invalid args `";
        if (c.ok || c.error.rfind(prefix, 0) != 0) return "";
        EXPECT_NE(c.error.find("for command `" + cmd + "`"), std::string::npos) << c.error;
        return c.error.substr(prefix.size(), c.error.find('`', prefix.size()) - prefix.size());
    }
};

TEST_F(Dispatch, TheTableHoldsExactlyTheTwentyEightGrantedCommands) {
    // Only the granted list is sorted here, so the comparison also requires command_names to be in
    // sorted order already.
    auto granted = Json::parse(vdr::config::kPermissionJson).at("commands").at("allow").get<std::vector<std::string>>();
    std::sort(granted.begin(), granted.end());
    const auto names = vdr::shell::command_names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), granted);
    EXPECT_EQ(names.size(), 28u);
}

TEST_F(Dispatch, EveryCommandRefusesDeeplyNestedArgumentsBeforeItsBodyRuns) {
    // Valid JSON, 100000 arrays deep against a limit of 32. It is sent as message text through
    // page_post, so the program's own reading of the message meets the depth, before any decoding
    // by key.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Drops what starting the program recorded, so that an operation found at the end must come
    // from the refused calls.
    sim::clear_ops();
    for (auto name : vdr::shell::command_names()) {
        const std::string message =
            R"({"kind":"invoke","cmd":")" + std::string(name) + R"(","args":{"status":)" + deep + "}}";
        auto c = sim::page_post("main", message);
        sim::pump();
        // Counts answers instead of checking a flag, so a command that is refused and then
        // answered again would fail.
        EXPECT_EQ(c->answers, 1) << name;
        EXPECT_FALSE(c->ok) << name;
        EXPECT_EQ(c->error, "page call refused: nested deeper than 32 levels") << name;
    }
    // Moves the simulated clock on, so that work a command had put off would be recorded before
    // the check that nothing was built, evaluated, emitted or placed.
    sim::advance(5000);
    for (auto kind : {OpKind::Build, OpKind::Eval, OpKind::Emit, OpKind::EmitAll, OpKind::NativePlace})
        EXPECT_TRUE(sim::ops_of(kind).empty()) << kind;
}

TEST_F(Dispatch, OnlyExactNamesAreHandled) {
    // Near misses of real names: another case, a trailing space, a lost prefix, a changed last
    // letter, one letter too many. Matching by length, by prefix or without regard to case would
    // let some of them through.
    for (std::string name : {"Vdr_mox_get", "vdr_mox_get ", "mox_get", "vdr_mox_gex", "vdr_map_closex",
                             "vdr_abcdefghijk", "vdr_abcdefghijkl", "", "vdr_crafting_tracked_publishx"}) {
        // Straight to the dispatcher: no grant names them, so no page call would get this far.
        vdr::platform::Invoke invoke{name, Json::object(), "main", {}};
        EXPECT_FALSE(vdr::shell::invoke_dispatch(sim::app(), invoke)) << name;
    }
}

TEST_F(Dispatch, ArgumentsDecodeByKindAndTheFirstFailingKeyIsNamed) {
    const std::string big = "2147483648";
    // A null, an empty list and a missing key are different inputs, so args holds a whole JSON
    // value rather than a fixed set of fields.
    struct Case {
        const char* cmd;
        Json args;
        const char* rejected;  // "" when decoding passes
    };
    // Coordinates must be JSON integers from -2147483648 to 2147483647: 2147483648 fails, and so
    // do 2.0 and 1e3, although they are whole. An optional key such as "apply" may be absent or
    // null, but a wrong type is refused. "status" of vdr_map_open may be null yet has to be
    // present. Unknown keys are ignored, as "extra" shows.
    const Case cases[] = {
        {"vdr_crafting_nudge", {{"dx", -2147483648LL}, {"dy", 2147483647}}, ""},
        {"vdr_crafting_nudge", {{"dx", 2147483648LL}, {"dy", 0}}, "dx"},
        {"vdr_crafting_nudge", {{"dx", 2.0}, {"dy", 0}}, "dx"},
        {"vdr_crafting_nudge", {{"dx", "5"}, {"dy", 0}}, "dx"},
        {"vdr_crafting_nudge", {{"dx", nullptr}, {"dy", 0}}, "dx"},
        {"vdr_crafting_nudge", {{"dx", 1}}, "dy"},
        {"vdr_crafting_place_config", {{"custom", true}, {"x", 1}, {"y", 1e3}}, "y"},
        {"vdr_crafting_place_config", {{"custom", 1}, {"x", 1}, {"y", 1}}, "custom"},
        {"vdr_layout_set", {{"slots", Json::object()}}, ""},
        {"vdr_layout_set", {{"slots", Json::object()}, {"apply", nullptr}, {"active", nullptr}}, ""},
        {"vdr_layout_set", {{"slots", Json::object()}, {"apply", "true"}}, "apply"},
        {"vdr_layout_set", {{"apply", true}}, "slots"},
        {"vdr_map_open", {{"status", nullptr}}, ""},
        {"vdr_map_open", Json::object(), "status"},
        {"vdr_verify_hud_ready", {{"href", "x"}}, "ready"},
        {"vdr_verify_hud_ready", {{"ready", true}, {"href", nullptr}, {"title", 3}}, "title"},
        {"vdr_mox_post", {{"secretKey", "k"}, {"message", "m"}}, "path"},
        {"vdr_mox_post", {{"path", "p"}, {"secretKey", "k"}, {"hash", "h"}, {"message", "m"}, {"idNegotiation", 12.0}}, "idNegotiation"},
        {"vdr_mox_post", {{"path", "p"}, {"secretKey", "k"}, {"hash", "h"}, {"message", "m"}, {"idNegotiation", "12"}}, "idNegotiation"},
        {"vdr_mox_post", {{"path", "p"}, {"secretKey", "k"}, {"hash", "h"}, {"message", "m"}, {"idNegotiation", 18446744073709551615ULL}}, "idNegotiation"},
        {"vdr_mox_post", {{"path", "p"}, {"secretKey", "k"}, {"hash", "h"}, {"message", "m"}, {"idNegotiation", nullptr}}, ""},
        {"vdr_mox_get", {{"path", "p"}, {"secretKey", "k"}, {"appBearer", false}}, "appBearer"},
        {"vdr_mox_get", {{"path", "p"}, {"secretKey", " k "}, {"extra", 1}}, ""},
        {"vdr_crafting_tracked_set", {{"json", Json::array()}}, "json"},
        {"vdr_overlay_set_text_input", {{"active", "yes"}}, "active"},
        {"vdr_update_install", {{"url", "u"}, {"sha256", "s"}}, "fileName"},
        // arguments that are not an object: every key counts as absent
        {"vdr_crafting_nudge", Json::array({1, 2}), "dx"},
        {"vdr_overlay_publish", Json::array(), "status"},
        {"vdr_map_close", Json::array(), ""},
        {"vdr_mox_dev_env_keys", "raw", ""},
        {"vdr_crafting_tracked_get", 42, ""},
    };
    // The rows share one program, so a call that passes decoding can leave effects behind for the
    // rows after it; only the named key is compared.
    for (const auto& c : cases) EXPECT_EQ(rejected_key(c.cmd, c.args), c.rejected) << c.cmd << " " << c.args.dump();
}

TEST_F(Dispatch, TheDispatcherAnswersItsOwnThree) {
    auto keys = call("vdr_mox_dev_env_keys", {{"anything", 1}});
    EXPECT_TRUE(keys.ok);
    // Succeeds with null, and the unknown argument is no obstacle.
    EXPECT_TRUE(keys.value.is_null());

    auto got = call("vdr_crafting_tracked_get", Json::object());
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, "[]");

    auto persisted = call("vdr_crafting_tracked_persist", Json::object());
    ASSERT_TRUE(persisted.ok) << persisted.error;
    // The file must be on disk by the time the call is answered, with the same "[]" that the empty
    // state reads as.
    EXPECT_EQ(vdr::testing::read_file(dirs.data() / "com.tenmark.voidreach-overlays" / "crafting-tracked.json"), "[]");
}

TEST_F(Dispatch, ABodyFailureRejectsWithItsTextUnchanged) {
    // "short" is a string, so decoding accepts it and the refusal comes from the command's body.
    // The page gets that bare text, without the "invalid args" wording.
    auto c = call("vdr_mox_get", {{"path", "/user_notifications/"}, {"secretKey", "short"}});
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.error, "missing_secret_key");
}

TEST_F(Dispatch, OnlyGrantedWindowsOnOurOriginReachTheDispatcher) {
    // Both calls come from "main", which holds the grant, so only the origin can be the reason for
    // refusal. The second shares the vdr scheme and differs in its host, which a check of the
    // scheme alone would miss.
    auto foreign = sim::page_invoke("main", "vdr_mox_dev_env_keys", Json::object(), "https://example.com/");
    auto lookalike = sim::page_invoke("main", "vdr_mox_dev_env_keys", Json::object(), "vdr://app.example/");
    vdr::platform::WindowOptions o;
    o.label = "stranger";
    o.page = "index.html";
    // The reverse case: a window on our own page whose label has no grant. It has to exist and be
    // pumped before it can make a call.
    ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    sim::pump();
    auto stranger = sim::page_invoke("stranger", "vdr_mox_dev_env_keys", Json::object());
    sim::pump();
    for (auto* c : {foreign.get(), lookalike.get(), stranger.get()}) {
        ASSERT_TRUE(c->answered);
        EXPECT_FALSE(c->ok);
        // One wording serves all three, so a page cannot tell from the error whether its origin or
        // its label was turned down.
        EXPECT_EQ(c->error, "command vdr_mox_dev_env_keys not allowed for this window");
    }
}

}  // namespace
