#pragma once
// The command the keystroke module owns, for the dispatcher to register.
#include <vector>

#include "lib/commands/command.hpp"

namespace vdr::keys {

const std::vector<commands::Command>& commands();

}  // namespace vdr::keys
