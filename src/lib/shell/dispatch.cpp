#include "lib/shell/dispatch.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "lib/net/command_table.hpp"
#include "lib/overlay/command_table.hpp"
#include "platform/threads.hpp"
#include "vdr_keys/command_table.hpp"

namespace vdr::shell {

using platform::AnswerJson;
using platform::App;
using platform::Json;
using platform::Responder;

namespace {

// The command the dispatcher answers itself.
const std::vector<Command>& own_commands() {
    static const std::vector<Command> table{
        command("vdr_mox_dev_env_keys", [] { return ok_status(); }),
    };
    return table;
}

using Table = std::unordered_map<std::string_view, const Command*>;

const Table& table() {
    static const Table by_name = [] {
        Table t;
        for (const auto* list : {&own_commands(), &overlay::commands(), &net::commands(), &keys::commands()})
            for (const Command& c : *list) t.emplace(c.name, &c);
        return t;
    }();
    return by_name;
}

}  // namespace

void answer(Responder& r, Status&& s) {
    if (s) r.resolve(AnswerJson(nullptr));
    else r.reject(s.error());
}

void on_worker(Responder& r, std::function<void(Responder&)> job) {
    bool started = platform::spawn_worker([r, job = std::move(job)]() mutable { job(r); });
    if (!started) r.reject("failed to spawn thread");
}

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const auto& [name, c] : table()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool invoke_dispatch(App& app, platform::Invoke& call) {
    auto found = table().find(call.command);
    if (found == table().end()) return false;
    Args args(app, call.args);
    try {
        found->second->run(args, call.respond);
    } catch (const ArgumentError& e) {
        call.respond.reject("invalid args `" + e.key + "` for command `" + call.command + "`: " + e.reason);
    }
    return true;
}

}  // namespace vdr::shell
