#pragma once
// The commands the network module owns, for the dispatcher to register.
#include <vector>

#include "lib/shell/dispatch.hpp"

namespace vdr::net {

const std::vector<shell::Command>& commands();

}  // namespace vdr::net
