#pragma once
// The command the keystroke module owns, for the dispatcher to register.
#include <vector>

#include "lib/shell/dispatch.hpp"

namespace vdr::keys {

const std::vector<shell::Command>& commands();

}  // namespace vdr::keys
