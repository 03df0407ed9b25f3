#pragma once
// The commands the network module owns, for the dispatcher to register.
#include <vector>

#include "lib/commands/command.hpp"

namespace vdr::net {

const std::vector<commands::Command>& commands();

}  // namespace vdr::net
