#pragma once
// The commands the overlay module owns, for the dispatcher to register.
#include <vector>

#include "lib/commands/command.hpp"

namespace vdr::overlay {

const std::vector<commands::Command>& commands();

}  // namespace vdr::overlay
