// Fuzz target: a page call as a hostile page can post it, through the simulated
// backend's page-call path and the program's own command table.
//
// An input is a command name, a line feed, then the raw text of the arguments
// (no line feed: the arguments are "{}"). The page object wraps them into the
// message text it posts; a page may post any text, so the arguments are spliced
// in unchecked and the text goes to the layer's router as the desktop relay's does.
//
// Every call that reaches the command table must be answered exactly once, and
// the page must get that answer once the queue has run; anything else aborts.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "../cpp/support/temp_env.hpp"
#include "lib/net/testing/test_endpoints.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::platform::AnswerJson;
using vdr::platform::Json;

namespace {

// Virtual time given to a call: far longer than any pause or time-out a command
// waits for, in steps so that an early answer ends the wait early.
constexpr std::uint64_t kStepMs = 1000;
constexpr int kMaxSteps = 600;

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "page call fault: %s\n", what);
    std::abort();
}

// The message text as it reaches the native side, through the layer's own
// page-call router, as the desktop bridge hands it over.
std::shared_ptr<sim::PageCall> deliver(const std::string& label, const std::string& text) {
    return sim::page_post(label, text);
}

std::string message_text(std::string_view command, std::string_view raw_args) {
    const std::string name = Json(command).dump(-1, ' ', false, Json::error_handler_t::replace);
    return R"({"kind":"invoke","cmd":)" + name + R"(,"args":)" + std::string(raw_args) + "}";
}

// Counts the answers the command table gives, then passes them on to the layer.
struct AnswerCount {
    std::atomic<int> answers{0};
    bool handled = false;
};

vdr::platform::AppBuilder counting_builder(std::shared_ptr<AnswerCount> count) {
    vdr::platform::AppBuilder b;
    b.command_handler = [count](vdr::platform::App& app, vdr::platform::Invoke& inv) {
        auto inner = inv.respond;
        inv.respond.resolve = [count, inner](AnswerJson v) {
            count->answers++;
            inner.resolve(std::move(v));
        };
        inv.respond.reject = [count, inner](std::string e) {
            count->answers++;
            inner.reject(std::move(e));
        };
        count->handled = vdr::shell::invoke_dispatch(app, inv);
        return count->handled;
    };
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files the commands write go to folders of this run; the network commands
    // reach a loopback port where nothing listens, never an outside host.
    static vdr::testing::TempFolders folders;
    const std::string nowhere = "127.0.0.1:1";
    vdr::net::use_test_endpoints({nowhere, nowhere, nowhere, "", std::nullopt});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\n');
    const std::string_view command = input.substr(0, cut);
    const std::string_view raw_args = cut == std::string_view::npos ? "{}" : input.substr(cut + 1);

    auto count = std::make_shared<AnswerCount>();
    auto context = vdr::shell::build_generated_context();
    // Every command's body is fuzzed from one window, whichever window holds it.
    for (auto name : vdr::shell::command_names()) context.grants["main"].emplace(name);
    sim::start(counting_builder(count), std::move(context));
    require(sim::ready().ok(), "the simulated program did not start");
    sim::pump();

    auto call = deliver("main", message_text(command, raw_args));
    if (call) {
        for (int step = 0; !call->answered && step < kMaxSteps; ++step) sim::advance(kStepMs);
        require(call->answered, "the page got no answer");
        sim::advance(kStepMs);  // work still in flight may answer again
        require(count->answers == (count->handled ? 1 : 0), "the command answered more or less than once");
    }
    sim::stop();
    return 0;
}
