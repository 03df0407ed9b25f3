#pragma once
// The commands the overlay module owns, for the dispatcher to register.
#include <vector>

#include "lib/shell/dispatch.hpp"

namespace vdr::overlay {

const std::vector<shell::Command>& commands();

}  // namespace vdr::overlay
