/*
 * Provides an append_debug_log that keeps its lines in a process-wide list under a lock;
 * take_debug_log_lines hands that list over and leaves it empty.
 */
#include "recorded_debug_log.hpp"

#include <mutex>
#include <utility>

#include "platform/debug_log.hpp"

namespace {
std::mutex g_lock;
std::vector<std::string> g_lines;
}  // namespace

namespace vdr::platform {
void append_debug_log(std::string_view message) {
    std::lock_guard guard(g_lock);
    g_lines.emplace_back(message);
}
}  // namespace vdr::platform

namespace vdr::net::test {
std::vector<std::string> take_debug_log_lines() {
    std::lock_guard guard(g_lock);
    return std::exchange(g_lines, {});
}
}  // namespace vdr::net::test
