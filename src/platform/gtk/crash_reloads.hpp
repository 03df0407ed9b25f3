#pragma once
// When a page whose web process ended is loaded again. A page that took its
// process down again soon after it was loaded again would otherwise crash over
// and over beside the game; left as it is, it would stay a frozen picture until
// the program is restarted. So it waits before each further try, twice as long
// each time, and a page that stays up a while is back to a reload at once.
#include <chrono>
#include <optional>

namespace vdr::platform {
struct App;
}

namespace vdr::platform::gtk {

struct CrashReloadTimes {
    // A page up this long since it was last loaded again counts as well again.
    std::chrono::milliseconds calm = std::chrono::seconds(30);
    std::chrono::milliseconds first_pause = std::chrono::seconds(30);
    std::chrono::milliseconds longest_pause = std::chrono::minutes(10);
};

// The application's times (a test's program takes shorter pauses).
void set_crash_reload_times(App& app, const CrashReloadTimes& times);

class CrashReloads {
public:
    using Clock = std::chrono::steady_clock;

    // The wait before the page whose process ended at `now` is loaded again: none
    // when it had been up for the calm time, else the pause after the last one.
    std::chrono::milliseconds pause_after_end(Clock::time_point now, const CrashReloadTimes& times);

private:
    std::optional<Clock::time_point> reloaded_at_;  // when the page was, or will be, loaded again
    std::chrono::milliseconds last_pause_{0};
};

}  // namespace vdr::platform::gtk
