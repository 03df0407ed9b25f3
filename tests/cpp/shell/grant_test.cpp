// The program's own grant through the layer's router: a window reaches the command
// table only with the commands its grant names; the grant is read from the
// configuration and may name only commands the program has.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../support/sim_program.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::platform::Json;

namespace {

class Grant : public vdr::testing::SimProgramTest {
protected:
    void SetUp() override {
        vdr::platform::AppBuilder b;
        b.command_handler = [this](vdr::platform::App& app, vdr::platform::Invoke& call) {
            reached.emplace(call.label, call.command);
            return vdr::shell::invoke_dispatch(app, call);
        };
        start_program(std::move(b), vdr::shell::build_generated_context());
    }

    std::set<std::pair<std::string, std::string>> reached;  // (window, command) that got to the table
};

TEST_F(Grant, EachWindowReachesOnlyTheCommandsOfItsOwnPage) {
    const std::vector<std::pair<std::string, std::string>> windows = {
        {"main", "index.html"},
        {"vdr-afk-banner", "afk-banner.html"},
        {"vdr-layout-editor", "layout.html"},
        {"vdr-ops-crafting", "crafting.html"},
        {"vdr-ops-crafting-tracked", "crafting-tracked.html"},
        {"vdr-ops-hud", "ops-hud.html"},
        {"vdr-ops-map", "map.html"},
        {"vdr-mox-toast", "mox-toast.html"},
    };
    struct Case {
        const char* command;
        std::set<std::string> windows;  // the windows that may call it
    };
    const Case cases[] = {
        {"vdr_update_install", {"main"}},
        {"vdr_mox_get", {"main"}},
        {"vdr_mox_post", {"main"}},
        {"vdr_mox_dev_env_keys", {"main"}},
        {"vdr_crafting_tracked_persist", {"main"}},
        {"vdr_crafting_tracked_set", {"vdr-ops-crafting", "vdr-ops-crafting-tracked", "vdr-ops-hud"}},
        {"vdr_overlay_set_text_input", {"vdr-ops-hud"}},
        {"vdr_layout_editor_close", {"vdr-layout-editor"}},
        {"vdr_crafting_nudge", {}},
    };
    for (const auto& c : cases) {
        for (const auto& [label, page] : windows) {
            // Arguments that every command here with arguments refuses, so that no
            // installer or post starts when a call gets through.
            auto call = sim::page_invoke(label, c.command, {{"json", 1}, {"url", 2}, {"path", 3}, {"active", 4}},
                                         "vdr://app/" + page);
            sim::pump();
            ASSERT_TRUE(call->answered) << label << " " << c.command;
            const bool allowed = c.windows.contains(label);
            EXPECT_EQ(reached.contains({label, c.command}), allowed) << label << " " << c.command;
            if (!allowed) {
                EXPECT_EQ(call->error, "command " + std::string(c.command) + " not allowed for this window") << label;
            }
        }
    }
}

TEST(WindowGrants, ACapabilityNamingACommandTheProgramLacksIsRefused) {
    const Json permission = {{"commands", {{"allow", {"vdr_known"}}}}};
    auto capability = [](bool local, Json commands) {
        return Json{{"local", local}, {"windows", {{{"label", "main"}, {"page", "index.html"}, {"commands", commands}}}}};
    };
    const auto grants = vdr::shell::window_grants(capability(true, {"vdr_known"}), permission);
    ASSERT_TRUE(grants.contains("main"));
    EXPECT_EQ(grants.at("main"), (std::set<std::string, std::less<>>{"vdr_known"}));
    EXPECT_TRUE(vdr::shell::window_grants(capability(false, {"vdr_known"}), permission).empty());
    EXPECT_THROW(vdr::shell::window_grants(capability(true, {"vdr_known", "vdr_unknown"}), permission),
                 std::runtime_error);
}

}  // namespace
