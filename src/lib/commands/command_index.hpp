#pragma once
// The name table the dispatcher looks commands up in, built from the lists the
// modules register.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/commands/command.hpp"

namespace vdr::commands {

using CommandIndex = std::unordered_map<std::string_view, const Command*>;

// Every command of the lists by its name. A name registered twice would leave
// one of its bodies unreachable, so it throws std::runtime_error naming the
// command.
CommandIndex index_commands(const std::vector<const std::vector<Command>*>& lists);

}  // namespace vdr::commands
