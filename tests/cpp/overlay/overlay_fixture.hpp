#pragma once
// A fresh simulated desktop and fresh overlay state for each test: the flags and
// records back at their start values through the windows' own resets, the temporary folder empty, a control
// panel window "main" on the plain application origin, and the program's own grant.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_env.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace vdr::testing {

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay::reset_overlay_state();
        platform::AppBuilder b;
        b.command_handler = shell::invoke_dispatch;
        platform::AppContext ctx;
        ctx.product_name = "Voidreach Divirura";
        ctx.main_window.label = "main";
        ctx.main_window.page = "index.html";
        ctx.main_window.title = "Voidreach Divirura";
        ctx.grants = shell::build_generated_context().grants;
        sim::start(std::move(b), std::move(ctx));
        ASSERT_TRUE(sim::ready().ok());
        sim::pump();
        sim::clear_ops();
        t0 = sim::now();
    }
    void TearDown() override {
        sim::stop();
        overlay::reset_overlay_state();
    }

    platform::App& app() { return sim::app(); }

    // When each operation of this kind happened, in milliseconds since the test began.
    std::vector<std::uint64_t> times_of(sim::OpKind kind) const {
        std::vector<std::uint64_t> out;
        for (auto& op : sim::ops_of(kind)) out.push_back(op.at_ms - t0);
        return out;
    }

    // The debug log's messages, without their time stamps.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(dirs.tmp() / "vdr-overlay-debug.log"));
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    static std::string line_of(const sim::Op& op) {
        return sim::op_kind_name(op.kind) + " " + op.target + (op.detail.empty() ? "" : " " + op.detail);
    }
    // Operations of these kinds, as "kind target detail", in order.
    static std::vector<std::string> ops_of_kinds(std::initializer_list<sim::OpKind> kinds) {
        std::vector<std::string> out;
        for (auto& op : sim::ops())
            for (auto k : kinds)
                if (op.kind == k) out.push_back(line_of(op));
        return out;
    }

    TempFolders dirs;
    std::uint64_t t0 = 0;
};

// The publish script of a window's status, up to where the status itself begins:
// what every publish to that window's page starts with.
inline std::string publish_script_start(const overlay::OverlayWindow& w) {
    const std::string script = *overlay::publish_script(w.last, w.apply, platform::Json::object());
    return script.substr(0, script.find("JSON.parse(") + 11);
}

}  // namespace vdr::testing
