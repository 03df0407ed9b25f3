/*
 * Decides from texts alone how likely a window is the game's. The score first tries the executable
 * path; if that is missing or does not match, it reads the title, cuts it to the length limit and
 * tests the cut text. Both tests lower the case first and check the excluding words before the
 * game's name, and a text that cannot be lowered matches nothing.
 */
#include "lib/keys/game_rules.hpp"

#include <glib.h>

#include <algorithm>
#include <array>

#include "platform/text.hpp"

namespace vdr::keys {
namespace {

constexpr std::size_t kTitleUnits = 511;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

bool is_game_process_path(std::string_view path) {
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const auto low = platform::unicode_lower(slashed);
    if (!low || contains(*low, "kvl launcher") || contains(*low, "/launcher/")) return false;
    // The leading slash demands the whole file name: "C:\Games\VoidReach.exe" becomes
    // "c:/games/voidreach.exe" and passes, while "notvoidreach.exe" does not.
    return low->ends_with("/voidreach.exe");
}

bool is_game_window_title(std::string_view title) {
    const auto low = platform::unicode_lower(title);
    if (!low) return false;
    constexpr std::array<std::string_view, 4> companions{"launcher", "kvl", "vdrx", "quelbrin"};
    for (auto word : companions) {
        if (contains(*low, word)) return false;
    }
    return contains(*low, "voidreach");
}

std::optional<std::string> title_as_read(std::string_view title) {
    // Validated first because the GLib stepping calls below require valid UTF-8.
    if (title.empty() || !g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr)) {
        return std::nullopt;
    }
    std::size_t units = 0;
    const char* const begin = title.data();
    const char* const end = begin + title.size();
    for (const char* p = begin; p < end; p = g_utf8_next_char(p)) {
        // Characters above U+FFFF take two UTF-16 units. With 510 units counted, such a character
        // would make 512, so the title is refused; with 511 counted, the text before it is
        // returned.
        const std::size_t width = g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
        if (units + width > kTitleUnits) {
            if (units < kTitleUnits) return std::nullopt;  // half a surrogate pair would remain
            return std::string(begin, p);
        }
        units += width;
    }
    return std::string(title);
}

int game_window_score(const std::optional<std::string>& image_path,
                      const std::function<std::optional<std::string>()>& read_title) {
    if (image_path && is_game_process_path(*image_path)) return kScoreByPath;
    const auto title = read_title();
    if (!title) return 0;
    const auto seen = title_as_read(*title);
    return seen && is_game_window_title(*seen) ? kScoreByTitle : 0;
}

}  // namespace vdr::keys
