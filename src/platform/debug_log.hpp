#pragma once
// The native side's only diagnostic channel: one line a call, appended to
// "vdr-overlay-debug.log" in the temporary folder. Never fails towards its caller.
#include <string_view>

namespace vdr::platform {

void append_debug_log(std::string_view message);

}  // namespace vdr::platform
