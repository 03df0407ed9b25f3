// vdr-invoke: runs one command through the real dispatcher on the desktop
// backends and prints its answer as one JSON line. A test program: it is built
// with the tests and never installed.
//
//   vdr-invoke [--net-config FILE] COMMAND [ARGS-JSON]
//
// FILE is a JSON object {tradingApiHost, hangarSiteHost, downloadHost, extraCaFile}
// (hosts as "host:port") that points the network commands at test servers.
// Prints {"ok":true,"value":...} and exits 0, or {"ok":false,"error":"..."} and
// exits 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "lib/net/testing/test_endpoints.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/app.hpp"

using vdr::platform::AnswerJson;
using vdr::platform::Json;

namespace {

int usage() {
    std::fputs("usage: vdr-invoke [--net-config FILE] COMMAND [ARGS-JSON]\n", stderr);
    return 2;
}

void print(bool ok, const AnswerJson& body) {
    AnswerJson line;
    line["ok"] = ok;
    line[ok ? "value" : "error"] = body;
    std::cout << line.dump() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "--net-config") {
        std::ifstream in(argv[i + 1]);
        Json cfg = Json::parse(in, nullptr, false);
        if (!cfg.is_object()) return usage();
        vdr::net::use_test_endpoints({cfg.value("tradingApiHost", ""), cfg.value("hangarSiteHost", ""),
                                      cfg.value("downloadHost", ""), cfg.value("extraCaFile", "")});
        i += 2;
    }
    if (i >= argc) return usage();
    std::string command = argv[i];
    Json args = i + 1 < argc ? Json::parse(argv[i + 1], nullptr, false) : Json::object();
    if (args.is_discarded()) return usage();

    vdr::platform::AppContext context = vdr::shell::build_generated_context();
    context.main_window = {};  // no window: the command runs alone

    vdr::platform::AppBuilder builder;
    builder.command_handler = vdr::shell::invoke_dispatch;
    builder.setup = [command, args](vdr::platform::App& app) -> vdr::Status {
        vdr::platform::Invoke call;
        call.command = command;
        call.args = args;
        call.label = "main";
        vdr::platform::App* handle = &app;
        call.respond.resolve = [handle](AnswerJson v) {
            print(true, v);
            vdr::platform::exit_app(*handle, 0);
        };
        call.respond.reject = [handle](std::string e) {
            print(false, e);
            vdr::platform::exit_app(*handle, 1);
        };
        if (!vdr::shell::invoke_dispatch(app, call)) call.respond.reject("command " + command + " not found");
        return vdr::ok_status();
    };
    auto app = vdr::platform::build_app(std::move(builder), std::move(context));
    if (!app) {
        print(false, app.error());
        return 1;
    }
    return vdr::platform::run_event_loop(*app.value(), [](vdr::platform::App&, vdr::platform::RunEvent&) {});
}
