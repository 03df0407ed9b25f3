/*
 * Tries monitor lookups from the most specific to the least and returns the first that answers.
 */
#include "lib/overlay/window_monitor.hpp"

namespace vdr::overlay {

std::optional<platform::Monitor> window_monitor_rect(const platform::Window& window) {
    if (auto m = platform::window_current_monitor(window)) return m;
    if (auto m = platform::window_primary_monitor(window)) return m;
    // The lookups below dereference the app pointer, so a handle without one ends here.
    if (!window.app) return std::nullopt;
    if (auto m = platform::app_primary_monitor(*window.app)) return m;
    auto all = platform::app_available_monitors(*window.app);
    if (!all.empty()) return all.front();
    return std::nullopt;
}

}  // namespace vdr::overlay
