// The protected storage as pages reach it on the simulated backend: only the
// control panel may call it, names and values are checked before anything is
// stored, and without a Secret Service a value lives in memory for the run.
#include <gtest/gtest.h>

#include <string>

#include "platform/page_calls.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::sim::OpKind;
namespace p = vdr::platform;
using p::AnswerJson;
using p::Json;

namespace {

// Each test starts with an empty record of operations and two windows, "main" and "vdr-ops-hud".
// The helpers post a "secrets" message and hand back its answer, so a test reads as a run of get,
// set and del calls.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override {
        p::AppContext c;
        c.product_name = "Secrets Probe";
        // Both windows are granted, each with an empty list of commands, so the grant cannot be
        // what lets "main" in and keeps the other out.
        c.grants = {{"main", {}}, {"vdr-ops-hud", {}}};
        c.main_window.label = "main";
        c.main_window.page = "index.html";
        // No command handler is set: the layer answers the secrets calls itself.
        sim::start({}, std::move(c));
        ASSERT_TRUE(sim::ready().ok());
        p::WindowOptions o;
        o.label = "vdr-ops-hud";
        o.page = "ops-hud.html";
        ASSERT_TRUE(p::build_window(sim::app(), o).ok());
        sim::pump();
        // Some tests expect an empty record, so what the start and the window building left there
        // must go first.
        sim::clear_ops();
    }
    void TearDown() override { sim::stop(); }

    // Takes the message by value because it adds the kind; the tables' messages stay as they are.
    // Only the tests of refusals call it directly, the others go through ok_value().
    sim::PageCall call(Json message, const std::string& label = "main",
                       std::optional<std::string> url = std::nullopt) {
        message["kind"] = "secrets";
        auto c = sim::page_post(label, message.dump(), std::move(url));
        sim::advance(10);
        EXPECT_EQ(c->answers, 1) << message.dump();
        return *c;
    }
    // The check is not fatal, since gtest's ASSERT macros need a function that returns void; after
    // a failure the value is still returned and compared by the caller.
    AnswerJson ok_value(Json message) {
        auto c = call(std::move(message));
        EXPECT_TRUE(c.ok) << c.error;
        return c.value;
    }
    // A name that holds nothing answers null and is no error, so a failed call and an absent
    // secret stay distinct.
    AnswerJson get(const std::string& name) { return ok_value({{"call", "get"}, {"name", name}}); }
    // The answer's "protected" tells the page whether the Secret Service took the value (true) or
    // only memory did (false).
    AnswerJson set(const std::string& name, const std::string& value) {
        return ok_value({{"call", "set"}, {"name", name}, {"value", value}});
    }
    AnswerJson del(const std::string& name) { return ok_value({{"call", "delete"}, {"name", name}}); }
};

TEST_F(Secrets, OnlyTheControlPanelOnItsOwnOriginMayCall) {
    const Json get_key = {{"call", "get"}, {"name", "mox.secretKey"}};
    struct Caller {
        std::string label;
        std::optional<std::string> url;
        std::string error;
    };
    const Caller refused[] = {
        {"vdr-ops-hud", std::nullopt, "secrets not allowed for this window"},  // granted for commands only
        {"stranger", std::nullopt, "secrets not allowed for this window"},
        {"main", "https://example.com/index.html", "secrets not allowed for this window"},
    };
    for (const auto& c : refused) {
        auto answer = call(get_key, c.label, c.url);
        EXPECT_FALSE(answer.ok) << c.label;
        EXPECT_EQ(answer.error, c.error) << c.label;
    }
    // The refusals must come before the Secret Service is even asked.
    EXPECT_TRUE(sim::ops_of(OpKind::SecretLookup).empty());
    // The same request from "main" succeeds, so the refusals above were about the caller and not
    // about the name.
    EXPECT_EQ(get("mox.secretKey"), AnswerJson(nullptr));
}

TEST_F(Secrets, SetGetAndDeleteGoThroughTheSecretService) {
    EXPECT_EQ(get("mox.secretKey"), AnswerJson(nullptr));
    EXPECT_EQ(set("mox.secretKey", "sk-live-1"), (AnswerJson{{"protected", true}}));
    EXPECT_EQ(sim::secret_service_items(), (std::map<std::string, std::string>{{"mox.secretKey", "sk-live-1"}}));
    EXPECT_EQ(get("mox.secretKey"), AnswerJson("sk-live-1"));
    // A second set under the same name replaces the value; the delete below then leaves the
    // service empty, with no older item behind.
    EXPECT_EQ(set("mox.secretKey", "sk-live-2"), (AnswerJson{{"protected", true}}));
    EXPECT_EQ(get("mox.secretKey"), AnswerJson("sk-live-2"));
    EXPECT_EQ(del("mox.secretKey"), AnswerJson(nullptr));
    EXPECT_EQ(get("mox.secretKey"), AnswerJson(nullptr));
    EXPECT_TRUE(sim::secret_service_items().empty());
    // Deleting what is not there is no failure.
    EXPECT_EQ(del("mox.bearer"), AnswerJson(nullptr));
    // The record names the items, never their values.
    for (const auto& op : sim::ops()) EXPECT_EQ(op.detail.find("sk-live"), std::string::npos) << op.kind;
}

TEST_F(Secrets, WithoutASecretServiceAValueIsKeptInMemoryForTheRun) {
    sim::set_secret_service(false);
    // Having no service is not an error: the set succeeds and only "protected" differs.
    EXPECT_EQ(set("mox.secretKey", "sk-mem"), (AnswerJson{{"protected", false}}));
    EXPECT_EQ(get("mox.secretKey"), AnswerJson("sk-mem"));
    EXPECT_TRUE(sim::secret_service_items().empty());

    // A service that answers later takes the next set, and the memory copy goes.
    sim::set_secret_service(true);
    EXPECT_EQ(set("mox.secretKey", "sk-kept"), (AnswerJson{{"protected", true}}));
    sim::set_secret_service(false);
    // With the service off again, a get could only find a copy in memory. Null shows that the set
    // above removed "sk-mem"; had it stayed, the page would now get an outdated secret.
    EXPECT_EQ(get("mox.secretKey"), AnswerJson(nullptr));

    EXPECT_EQ(set("mox.bearer", "b-mem"), (AnswerJson{{"protected", false}}));
    // A delete must reach the values kept in memory too, while the service is away.
    EXPECT_EQ(del("mox.bearer"), AnswerJson(nullptr));
    EXPECT_EQ(get("mox.bearer"), AnswerJson(nullptr));
}

TEST_F(Secrets, NamesAndValuesAreCheckedBeforeAnythingIsStored) {
    // Both limits are included: 64 and 4096 pass here, while 65 and 4097 are refused in the table
    // below.
    const std::string longest_name(64, 'n');
    const std::string longest_value(4096, 'v');
    EXPECT_EQ(set(longest_name, longest_value), (AnswerJson{{"protected", true}}));
    EXPECT_EQ(get(longest_name), AnswerJson(longest_value));
    // Forgets the accepted set and get, so that the last check sees only the refused calls.
    sim::clear_ops();

    const std::string bad_name = "secret name must be 1 to 64 letters, digits, '.', '_' or '-'";
    struct Refused {
        Json message;
        std::string error;
    };
    // A missing name, or one that is a number, gets the same error as a badly written one. The
    // name with the bytes C3 A9, an accented letter in UTF-8, shows that only ASCII letters count.
    // The text with a NUL is built with its length of 3, as it would otherwise end after "a".
    // "list" comes with a valid name, so only the unknown call can be at fault.
    const Refused cases[] = {
        {{{"call", "get"}}, bad_name},
        {{{"call", "get"}, {"name", ""}}, bad_name},
        {{{"call", "get"}, {"name", std::string(65, 'n')}}, bad_name},
        {{{"call", "get"}, {"name", "a/b"}}, bad_name},
        {{{"call", "get"}, {"name", "k\xC3\xA9y"}}, bad_name},
        {{{"call", "get"}, {"name", 5}}, bad_name},
        {{{"call", "set"}, {"name", "k"}}, "secret value must be a text"},
        {{{"call", "set"}, {"name", "k"}, {"value", Json::array({"x"})}}, "secret value must be a text"},
        {{{"call", "set"}, {"name", "k"}, {"value", std::string(4097, 'v')}},
         "secret value is longer than 4096 bytes"},
        {{{"call", "set"}, {"name", "k"}, {"value", std::string("a\0b", 3)}},
         "secret value must not hold NUL characters"},
        {{{"call", "list"}, {"name", "k"}}, "unknown secrets call"},
    };
    for (const auto& c : cases) {
        auto answer = call(c.message);
        EXPECT_FALSE(answer.ok) << c.message.dump();
        EXPECT_EQ(answer.error, c.error) << c.message.dump();
    }
    // Not one refused call may have looked up, stored or deleted anything.
    EXPECT_TRUE(sim::ops().empty());
}

}  // namespace
