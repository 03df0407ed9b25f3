#pragma once
// The monitor an overlay is centred on.
#include <optional>

#include "platform/app.hpp"

namespace vdr::overlay {

// The window's monitor, else the primary monitor as seen from the window, else the
// application's primary monitor, else its first monitor; none when all fail.
std::optional<platform::Monitor> window_monitor_rect(const platform::Window& window);

}  // namespace vdr::overlay
