#include "lib/overlay/opacity.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/script_files.hpp"

namespace vdr::overlay {

std::string opacity_text(double percent) {
    const double o = std::min(std::max(percent / 100.0, 0.4), 1.0);
    // Within 0.4..1 the shortest fixed form is at most 19 characters, so it fits.
    std::array<char, 32> buf{};
    const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), o, std::chars_format::fixed);
    return std::string(buf.data(), written.ptr);
}

std::string opacity_script(double percent) {
    return fill_script(script_files::kOpacity, {{"OPACITY", opacity_text(percent)}});
}

}  // namespace vdr::overlay
