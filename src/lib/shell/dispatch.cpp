/*
 * Routes page calls through one table that maps a command's name to its implementation, merged
 * from the dispatcher's own list and those of three modules. invoke_dispatch looks the name up,
 * runs the command with the call's arguments and responder, and turns an argument error into a
 * rejection.
 */
#include "lib/shell/dispatch.hpp"

#include <algorithm>
#include <string>

#include "lib/commands/command_index.hpp"
#include "lib/keys/command_table.hpp"
#include "lib/net/command_table.hpp"
#include "lib/overlay/command_table.hpp"

namespace vdr::shell {

using commands::Command;
using commands::command;
using platform::App;

namespace {

// The command the dispatcher answers itself.
const std::vector<Command>& own_commands() {
    static const std::vector<Command> table{
        command("vdr_mox_dev_env_keys", [] { return ok_status(); }),
    };
    return table;
}

const commands::CommandIndex& table() {
    // Built once, on first use; if the build throws, the exception reaches the caller and the next
    // call tries again.
    static const commands::CommandIndex by_name =
        commands::index_commands({&own_commands(), &overlay::commands(), &net::commands(), &keys::commands()});
    return by_name;
}

}  // namespace

void register_commands() { (void)table(); }

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const auto& [name, c] : table()) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool invoke_dispatch(App& app, platform::Invoke& call) {
    auto found = table().find(call.command);
    if (found == table().end()) return false;
    commands::Args args(app, call.args);
    try {
        found->second->run(args, call.respond);
    } catch (const commands::ArgumentError& e) {
        call.respond.reject("invalid args `" + e.key + "` for command `" + call.command + "`: " + e.reason);
    }
    // True after a rejection too, since the call has been answered; false would have the layer
    // answer it again.
    return true;
}

}  // namespace vdr::shell
