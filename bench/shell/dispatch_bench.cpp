// Decoding and routing one page call through the command table.
#include <benchmark/benchmark.h>

#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace {

void BM_DispatchCraftingNudge(benchmark::State& state) {
    auto& app = vdr::sim::start();
    const vdr::platform::Json args = {{"dx", -12}, {"dy", 34}};
    size_t answers = 0;
    for (auto _ : state) {
        vdr::platform::Invoke call;
        call.command = "vdr_crafting_nudge";
        call.args = args;
        call.label = "main";
        call.respond.resolve = [&](vdr::platform::AnswerJson) { ++answers; };
        call.respond.reject = [&](std::string) { ++answers; };
        benchmark::DoNotOptimize(vdr::shell::invoke_dispatch(app, call));
    }
    benchmark::DoNotOptimize(answers);
    vdr::sim::stop();
}
BENCHMARK(BM_DispatchCraftingNudge);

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
