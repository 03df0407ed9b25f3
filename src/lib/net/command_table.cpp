/*
 * Lists the network module's commands with the kinds that decode their arguments. Decoded values
 * reach a body by position, so the kinds must stand in the order of its parameters.
 */
#include "lib/net/command_table.hpp"

#include "lib/net/commands.hpp"

namespace vdr::net {

const std::vector<commands::Command>& commands() {
    using namespace commands::arg;
    using commands::command;
    using commands::worker_command;
    // Built on the first call and kept until the program ends, so pointers to its entries stay
    // valid.
    static const std::vector<commands::Command> table{
        worker_command("vdr_mox_get", vdr_mox_get, Text{"path"}, Text{"secretKey"}, OptionalText{"appBearer"}),
        worker_command("vdr_mox_post", vdr_mox_post, Text{"path"}, Text{"secretKey"}, OptionalText{"appBearer"},
                       Text{"hash"}, Text{"message"}, OptionalInt64{"idNegotiation"}),
        worker_command("vdr_hangar_zorvel_config", vdr_hangar_zorvel_config),
        command("vdr_update_install", vdr_update_install, AppHandle{}, Text{"url"}, Text{"sha256"},
                Text{"fileName"}),
    };
    return table;
}

}  // namespace vdr::net
