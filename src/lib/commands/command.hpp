#pragma once
// A command: its exact name and a body that decodes the call's arguments by kind
// and answers it once. The modules build their tables from these; the shell's
// dispatcher gathers the tables.
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>

#include "lib/commands/args.hpp"
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::commands {

struct Command {
    std::string_view name;
    std::function<void(Args&, platform::Responder&)> run;
};

// The answer of a body: nothing (null) or a failure; a value or a failure.
void answer(platform::Responder& r, Status&& s);
template <class J>
void answer(platform::Responder& r, Result<J>&& v) {
    if (v) r.resolve(platform::AnswerJson(std::move(v.value())));
    else r.reject(v.error());
}

// Runs a job on a worker thread, which answers through the responder; the call is
// rejected when no thread can be started.
void on_worker(platform::Responder& r, std::function<void(platform::Responder&)> job);

// A command whose body runs on the main thread with its arguments decoded in the
// order the kinds are given.
template <class Body, class... Kinds>
Command command(std::string_view name, Body body, Kinds... kinds) {
    return {name, [=](Args& a, platform::Responder& r) {
                (void)a;  // unused by a command without arguments
                // A braced list decodes left to right: the first failing key ends the call.
                std::tuple<decltype(kinds.decode(a))...> values{kinds.decode(a)...};
                answer(r, std::apply(body, std::move(values)));
            }};
}

// A command whose body waits (on the network, on keystroke pauses): it runs on a
// worker thread so the windows stay responsive; the answer reaches the page on
// the main thread.
template <class Body, class... Kinds>
Command worker_command(std::string_view name, Body body, Kinds... kinds) {
    return {name, [=](Args& a, platform::Responder& r) {
                (void)a;
                std::tuple<decltype(kinds.decode(a))...> values{kinds.decode(a)...};
                on_worker(r, [body, values = std::move(values)](platform::Responder& rr) mutable {
                    answer(rr, std::apply(body, std::move(values)));
                });
            }};
}

}  // namespace vdr::commands
