// vdr-invoke: runs one command through the real dispatcher on the desktop
// backends and prints its answer as one JSON line. A test program: it is built
// with the tests and never installed.
//
//   vdr-invoke [--net-config FILE] [--exit-delay MS] COMMAND [ARGS-JSON]
//
// FILE is a JSON object {tradingApiHost, hangarSiteHost, downloadHost, extraCaFile}
// (hosts as "host:port") that points the network commands at test servers.
// Prints {"ok":true,"value":...} and exits 0, or {"ok":false,"error":"..."} and
// exits 1; with --exit-delay it asks to exit MS milliseconds after the answer,
// so that work the command left running (an update download) is under way.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "lib/net/testing/test_endpoints.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/app.hpp"
#include "platform/threads.hpp"

using vdr::platform::AnswerJson;
using vdr::platform::Json;

namespace {

int usage() {
    std::fputs("usage: vdr-invoke [--net-config FILE] [--exit-delay MS] COMMAND [ARGS-JSON]\n", stderr);
    return 2;
}

void print(bool ok, const AnswerJson& body) {
    AnswerJson line;
    line["ok"] = ok;
    line[ok ? "value" : "error"] = body;
    std::cout << line.dump() << std::endl;
}

// Asks the application to exit with the code after the delay.
void exit_later(vdr::platform::App& app, std::chrono::milliseconds delay, int code) {
    vdr::platform::App* handle = &app;
    const bool started = vdr::platform::spawn_thread([handle, delay, code] {
        vdr::platform::sleep_for(delay);
        vdr::platform::exit_app(*handle, code);
    });
    if (!started) vdr::platform::exit_app(app, code);
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    std::chrono::milliseconds exit_delay{0};
    for (; i + 1 < argc && std::string(argv[i]).starts_with("--"); i += 2) {
        const std::string option = argv[i];
        if (option == "--net-config") {
            if (!vdr::net::use_test_endpoints_file(argv[i + 1])) return usage();
        } else if (option == "--exit-delay") {
            exit_delay = std::chrono::milliseconds(std::atoi(argv[i + 1]));
        } else {
            return usage();
        }
    }
    if (i >= argc) return usage();
    std::string command = argv[i];
    Json args = i + 1 < argc ? Json::parse(argv[i + 1], nullptr, false) : Json::object();
    if (args.is_discarded()) return usage();

    vdr::platform::AppContext context = vdr::shell::build_generated_context();
    context.main_window = {};  // no window: the command runs alone

    vdr::platform::AppBuilder builder;
    builder.command_handler = vdr::shell::invoke_dispatch;
    builder.setup = [command, args, exit_delay](vdr::platform::App& app) -> vdr::Status {
        vdr::platform::Invoke call;
        call.command = command;
        call.args = args;
        call.label = "main";
        vdr::platform::App* handle = &app;
        call.respond.resolve = [handle, exit_delay](AnswerJson v) {
            print(true, v);
            exit_later(*handle, exit_delay, 0);
        };
        call.respond.reject = [handle, exit_delay](std::string e) {
            print(false, e);
            exit_later(*handle, exit_delay, 1);
        };
        if (!vdr::shell::invoke_dispatch(app, call)) call.respond.reject("command " + command + " not found");
        return vdr::ok_status();
    };
    auto app = vdr::platform::build_app(std::move(builder), std::move(context));
    if (!app) {
        print(false, app.error());
        return 1;
    }
    const int code = vdr::platform::run_event_loop(*app.value(), [](vdr::platform::App&, vdr::platform::RunEvent&) {});
    vdr::platform::stop_and_join_workers();
    return code;
}
