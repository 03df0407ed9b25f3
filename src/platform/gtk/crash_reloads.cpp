/*
 * Derives each wait from the last: with the default times, early ends wait 0, 30, 60 and so on up
 * to 600 seconds.
 */
#include "platform/gtk/crash_reloads.hpp"

#include <algorithm>

namespace vdr::platform::gtk {

std::chrono::milliseconds CrashReloads::pause_after_end(Clock::time_point now, const CrashReloadTimes& times) {
    std::chrono::milliseconds pause{0};
    if (reloaded_at_ && now - *reloaded_at_ < times.calm)
        pause = last_pause_.count() == 0 ? times.first_pause : std::min(last_pause_ * 2, times.longest_pause);
    last_pause_ = pause;
    // Dated ahead, so the pause itself does not count as calm time.
    reloaded_at_ = now + pause;
    return pause;
}

}  // namespace vdr::platform::gtk
