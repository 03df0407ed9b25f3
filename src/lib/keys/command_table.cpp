/*
 * Registers the visor-wipe keystroke as a worker command without arguments, since its pauses would
 * block the main thread.
 */
#include "lib/keys/command_table.hpp"

#include "lib/keys/wipe_visor.hpp"

namespace vdr::keys {

const std::vector<commands::Command>& commands() {
    static const std::vector<commands::Command> table{
        commands::worker_command("vdr_send_wipe_visor", vdr_send_wipe_visor),
    };
    return table;
}

}  // namespace vdr::keys
