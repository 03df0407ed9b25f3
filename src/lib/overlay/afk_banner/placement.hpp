#pragma once
// Where the AFK banner goes: its logical size for the windowing layer and its
// physical rectangle for the native helpers, from the screen read at each show.
#include <string_view>

#include "lib/overlay/screen_model.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

inline constexpr double kAfkBandHeight = 160.0;  // logical pixels

struct AfkBannerPlacement {
    double logical_width = 0;
    double logical_height = 0;
    native::Rect rect;
};

// "subtle" in any mix of ASCII letter cases; nothing trimmed, nothing else folded.
bool is_subtle_style(std::string_view style);

// The subtle style covers the whole primary screen; every other style is a band
// of 160 logical pixels across it, centred vertically. The logical width never
// drops below 320, the subtle height never below 240.
AfkBannerPlacement afk_banner_placement(std::string_view style, const ScreenModel& screen);

}  // namespace vdr::overlay
