#pragma once
// A fresh simulated desktop and fresh overlay state for each test: the flags and
// records back at their start values through the windows' own resets, the temporary folder empty, a control
// panel window "main" on the plain application origin, and the program's own grant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/sim_program.hpp"
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace vdr::testing {

class OverlayTest : public SimProgramTest {
protected:
    void SetUp() override {
        platform::AppBuilder b;
        b.command_handler = shell::invoke_dispatch;
        platform::AppContext ctx;
        ctx.product_name = "Voidreach Divirura";
        ctx.main_window.label = "main";
        ctx.main_window.page = "index.html";
        ctx.main_window.title = "Voidreach Divirura";
        ctx.grants = shell::build_generated_context().grants;
        overlay::reset_overlay_state();
        start_program(std::move(b), std::move(ctx));
        sim::clear_ops();
        t0 = sim::now();
    }

    platform::App& app() { return sim::app(); }

    // Whether the layer has the overlay's window.
    bool exists(const overlay::OverlayWindow& w) { return platform::get_window(app(), w.label).has_value(); }
    // The desktop's side of the overlay's window; none without one.
    std::optional<sim::FakeWindow> fake(const overlay::OverlayWindow& w) {
        auto handle = platform::window_native_handle({&app(), std::string(w.label)});
        if (!handle) return std::nullopt;
        return sim::fake_window(handle.value());
    }

    // When each operation of this kind (and detail start) happened, in
    // milliseconds since the test began.
    std::vector<std::uint64_t> times_of(sim::OpKind kind, const std::string& detail_start = "") const {
        std::vector<std::uint64_t> out;
        for (auto& op : sim::ops_of(kind))
            if (op.detail.rfind(detail_start, 0) == 0) out.push_back(op.at_ms - t0);
        return out;
    }
    // The details of the operations of this kind, in order; the last one's.
    static std::vector<std::string> details_of(sim::OpKind kind) {
        std::vector<std::string> out;
        for (auto& op : sim::ops_of(kind)) out.push_back(op.detail);
        return out;
    }
    static std::string last_detail(sim::OpKind kind) {
        auto ops = sim::ops_of(kind);
        return ops.empty() ? "" : ops.back().detail;
    }
    // How many operations of this kind have a detail with this start.
    static std::size_t count_of(sim::OpKind kind, const std::string& detail_start = "") {
        auto ops = sim::ops_of(kind);
        return static_cast<std::size_t>(std::count_if(
            ops.begin(), ops.end(), [&](const sim::Op& op) { return op.detail.rfind(detail_start, 0) == 0; }));
    }

    // The debug log's messages, without their time stamps.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(dirs.tmp() / "vdr-overlay-debug.log"));
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    std::size_t log_count(const std::string& line) const {
        auto lines = log_lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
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

    std::uint64_t t0 = 0;
};

// The publish script of a window's status, up to where the status itself begins:
// what every publish to that window's page starts with.
inline std::string publish_script_start(const overlay::OverlayWindow& w) {
    const std::string script = *overlay::publish_script(w.last, w.apply, platform::Json::object());
    return script.substr(0, script.find("JSON.parse(") + 11);
}

}  // namespace vdr::testing
