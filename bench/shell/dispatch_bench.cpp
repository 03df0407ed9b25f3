// Decoding and routing one page call through the command table.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace {

// One call straight into the dispatcher, as the layer hands it over.
void dispatch(benchmark::State& state, const char* command, const vdr::platform::Json& args) {
    auto& app = vdr::sim::start();
    size_t answers = 0;
    for (auto _ : state) {
        vdr::platform::Invoke call;
        call.command = command;
        call.args = args;
        call.label = "main";
        call.respond.resolve = [&](vdr::platform::AnswerJson) { ++answers; };
        call.respond.reject = [&](std::string) { ++answers; };
        benchmark::DoNotOptimize(vdr::shell::invoke_dispatch(app, call));
    }
    benchmark::DoNotOptimize(answers);
    vdr::sim::stop();
}

void BM_DispatchCraftingNudge(benchmark::State& state) {
    dispatch(state, "vdr_crafting_nudge", {{"dx", -12}, {"dy", 34}});
}
BENCHMARK(BM_DispatchCraftingNudge);

// A call as a page posts it: message text through the layer's page-call router
// (parse, depth count, grant check) to the dispatcher and back as an answer.
void page_message(benchmark::State& state, const std::string& message) {
    vdr::platform::AppBuilder builder;
    builder.command_handler = vdr::shell::invoke_dispatch;
    vdr::platform::AppContext context;
    context.grants = {{"main", {"vdr_crafting_nudge", "vdr_mox_dev_env_keys"}}};  // what the benchmarks post
    vdr::sim::start(std::move(builder), std::move(context));
    for (auto _ : state) {
        auto call = vdr::sim::page_post("main", message, "vdr://app/index.html");
        benchmark::DoNotOptimize(call->answers);
    }
    vdr::sim::stop();
}

void BM_PageMessageCraftingNudge(benchmark::State& state) {
    page_message(state, R"({"kind":"invoke","cmd":"vdr_crafting_nudge","args":{"dx":-12,"dy":34}})");
}
BENCHMARK(BM_PageMessageCraftingNudge);

// The command of the page-call round trip (bench/pagecall): what the native side
// adds to each round trip besides WebKit's own reply.
void BM_PageMessageAnswerOnly(benchmark::State& state) {
    page_message(state, R"({"kind":"invoke","cmd":"vdr_mox_dev_env_keys","args":{}})");
}
BENCHMARK(BM_PageMessageAnswerOnly);

// A command whose body only answers: what the dispatcher itself costs to route a
// call, run it and answer, whatever the bodies of the other commands do.
void BM_DispatchAnswerOnly(benchmark::State& state) { dispatch(state, "vdr_mox_dev_env_keys", {}); }
BENCHMARK(BM_DispatchAnswerOnly);

// The same call's routing alone: a name of the right length that matches no
// command is refused after the comparisons.
void BM_RouteUnknownName(benchmark::State& state) {
    auto& app = vdr::sim::start();
    for (auto _ : state) {
        vdr::platform::Invoke call;
        call.command = "vdr_crafting_nudgx";
        benchmark::DoNotOptimize(vdr::shell::invoke_dispatch(app, call));
    }
    vdr::sim::stop();
}
BENCHMARK(BM_RouteUnknownName);

}  // namespace

BENCHMARK_MAIN();
