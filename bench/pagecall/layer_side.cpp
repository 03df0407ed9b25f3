// Our side of the page-call round trip (roundtrip.py): the layer on the desktop
// backend with the application's own command dispatcher, one window on the bench
// page of a small embedded table. Each line on the standard input makes the page
// take one sample of calls of a command that only answers; the page hands its
// figures to the one command of this program, which prints them as a line of JSON.
// The end of the input ends the program.
//
// usage: vdr_pagecall_layer [QUERY]   QUERY as in "warmup=200&batch=50"
#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "lib/shell/dispatch.hpp"
#include "platform/app.hpp"
#include "platform/threads.hpp"

namespace p = vdr::platform;

namespace {

constexpr const char* kReport = "vdr_bench_report";

bool handle_command(p::App& app, p::Invoke& call) {
    if (call.command != kReport) return vdr::shell::invoke_dispatch(app, call);
    std::cout << call.args.dump() << std::endl;
    call.respond.resolve(nullptr);
    return true;
}

void take_samples(p::App* app) {
    std::string line;
    while (std::getline(std::cin, line)) p::eval_in_window(p::Window{app, "main"}, "window.__roundTripSample();");
    p::exit_app(*app, 0);
}

}  // namespace

int main(int argc, char** argv) {
    p::AppContext context;
    context.product_name = "Round Trip";
    context.version = "0";
    context.identifier = "org.example.vdr-pagecall";
    context.grants = {{"main", {"vdr_mox_dev_env_keys", kReport}}};  // what the bench page calls
    context.main_window.label = "main";
    context.main_window.title = "Round trip";
    context.main_window.page = std::string("layer.html?") + (argc > 1 ? argv[1] : "");
    context.main_window.inner_size = std::array<double, 2>{420, 320};

    p::AppBuilder builder;
    builder.command_handler = handle_command;
    auto app = p::build_app(std::move(builder), std::move(context));
    if (!app) {
        std::fprintf(stderr, "vdr_pagecall_layer: %s\n", app.error().c_str());
        return 3;
    }
    p::App* a = app.value();
    if (!p::spawn_thread([a] { take_samples(a); })) return 4;
    return p::run_event_loop(*a, [](p::App&, p::RunEvent&) {});
}
