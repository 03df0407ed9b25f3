#pragma once
// The application's one command handler: finds a page call's command by its exact
// name, decodes its arguments by kind and answers it once. Each module registers
// the commands it owns (command_table.hpp in the overlay, network and keystroke
// modules); the dispatcher gathers them and answers one of its own,
// vdr_mox_dev_env_keys.
#include <string_view>
#include <vector>

#include "platform/app.hpp"

namespace vdr::shell {

// Gathers every module's commands into the name table; throws std::runtime_error
// when a name is registered twice. The start calls it before any window opens, so
// such a program stops there rather than at the first page call.
void register_commands();

// False when the name is not a command; the layer then answers not-found.
bool invoke_dispatch(platform::App& app, platform::Invoke& call);

// The names of every registered command, in ascending order.
std::vector<std::string_view> command_names();

}  // namespace vdr::shell
