// The real program with what its desktop tests of the trading path need, and
// nothing that the shipped program has:
//   trading_probe [--net-config FILE]
// FILE (as vdr-invoke takes it) points the network commands at the loopback
// trading service and trusts its certificate; the shipped executable does not
// link that switch, so no start option of it can send a user's key elsewhere.
// Orders on standard input, one a line, from a thread of its own: "eval LABEL
// SCRIPT" runs a script in a window's page, "exit CODE" ends the program. A page
// reports with the command "probe_report", whose arguments are printed as one
// line {"label", "report"} on standard output.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "lib/net/testing/test_endpoints.hpp"
#include "lib/shell/startup.hpp"
#include "platform/app.hpp"
#include "platform/threads.hpp"

namespace p = vdr::platform;

namespace {

void read_orders(p::App* app) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string order, label;
        in >> order >> label;
        if (order == "exit") {
            p::exit_app(*app, std::stoi(label));
        } else if (order == "eval") {
            std::string script;
            std::getline(in >> std::ws, script);
            p::eval_in_window(p::Window{app, label}, script);
        }
    }
}

void add_probe(p::AppBuilder& builder, p::AppContext& context) {
    // Every window may report; the program's own grant is left as it is.
    for (auto& [label, commands] : context.grants) commands.insert("probe_report");
    builder.command_handler = [dispatch = builder.command_handler](p::App& app, p::Invoke& call) {
        if (call.command != "probe_report") return dispatch(app, call);
        std::cout << p::Json{{"label", call.label}, {"report", call.args}}.dump() << std::endl;
        call.respond.resolve(nullptr);
        return true;
    };
    builder.setup = [setup = builder.setup](p::App& app) -> vdr::Status {
        p::App* handle = &app;
        if (!p::spawn_thread([handle] { read_orders(handle); })) return vdr::fail("no order thread");
        return setup(app);
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--net-config") {
        if (!vdr::net::use_test_endpoints_file(argv[2])) return 2;
    } else if (argc != 1) {
        std::fputs("usage: trading_probe [--net-config FILE]\n", stderr);
        return 2;
    }
    return vdr::shell::run_app(add_probe);
}
