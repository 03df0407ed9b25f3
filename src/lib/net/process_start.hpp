#pragma once
// Starting a downloaded installer: the program itself, no shell, no arguments, in
// a session of its own so it outlives this process; never waited for.
#include <filesystem>

#include "platform/result.hpp"

namespace vdr::net {

// Fails with the system's error text when the program cannot be started.
Status start_detached_process(const std::filesystem::path& program);

}  // namespace vdr::net
