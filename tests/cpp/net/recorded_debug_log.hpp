#pragma once
// The tests' stand-in for the layer's debug log: keeps the lines in memory.
#include <string>
#include <vector>

namespace vdr::net::test {

// The lines written since the last call, oldest first.
std::vector<std::string> take_debug_log_lines();

}  // namespace vdr::net::test
