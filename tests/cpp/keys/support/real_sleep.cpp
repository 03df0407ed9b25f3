// The real clock for programs that run the keystroke body outside the
// application.
#include <thread>

#include "platform/threads.hpp"

namespace vdr::platform {

void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace vdr::platform
