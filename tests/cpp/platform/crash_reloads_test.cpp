// When a page whose web process keeps ending is loaded again: at once after an end
// that follows a calm while, else after a pause that doubles with each quick end,
// up to the longest.
#include "platform/gtk/crash_reloads.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vdr::platform::gtk::CrashReloads;
using vdr::platform::gtk::CrashReloadTimes;

TEST(CrashReloads, APageThatKeepsEndingWaitsLongerEachTimeUntilItStaysUp) {
    struct End {
        const char* what;
        std::chrono::milliseconds after_reload;  // since the page was last loaded again
        std::chrono::milliseconds pause;
    };
    const End ends[] = {
        {"the first end", 0ms, 0ms},
        {"soon after the reload", 5s, 30s},
        {"soon after the first pause", 1s, 60s},
        {"again", 29s, 120s},
        {"again", 0ms, 240s},
        {"again", 0ms, 480s},
        {"at the longest pause", 0ms, 600s},
        {"still at the longest", 10s, 600s},
        {"after a calm while", 30s, 0ms},
        {"soon after that reload", 2s, 30s},
    };
    const CrashReloadTimes times;
    CrashReloads reloads;
    auto reloaded_at = CrashReloads::Clock::now();
    for (const End& e : ends) {
        SCOPED_TRACE(e.what);
        const auto ended_at = reloaded_at + e.after_reload;
        const auto pause = reloads.pause_after_end(ended_at, times);
        EXPECT_EQ(pause, e.pause);
        reloaded_at = ended_at + pause;
    }
}

}  // namespace
