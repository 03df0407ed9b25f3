/*
 * Builds the lookup table from command names to commands.
 */
#include "lib/commands/command_index.hpp"

#include <stdexcept>
#include <string>

namespace vdr::commands {

// The index points at the lists' own commands, so the lists must outlive it and must not be
// resized.
CommandIndex index_commands(const std::vector<const std::vector<Command>*>& lists) {
    CommandIndex index;
    for (const auto* list : lists)
        for (const Command& c : *list)
            if (!index.emplace(c.name, &c).second)
                throw std::runtime_error("the command " + std::string(c.name) + " is registered twice");
    return index;
}

}  // namespace vdr::commands
