/*
 * Picks the game's window out of the desktop's windows in two ways. The score search filters out
 * unsuitable windows and rates the rest by path or title, while the program search accepts a
 * matching executable path and nothing else.
 */
#include "lib/keys/game_window.hpp"

#include <algorithm>

#include "lib/keys/game_rules.hpp"

namespace vdr::keys {

int game_window_score(native::WindowId w) {
    if (w == 0 || !native::window_is_visible(w) || native::window_owner(w) != 0) return 0;
    const auto pid = native::window_process_id(w);
    if (pid && *pid == native::current_process_id()) return 0;
    // An unreadable process id or path does not rule the window out; its title then decides, for
    // at most 50 points.
    const auto path = pid ? native::process_image_path(*pid) : std::nullopt;
    return game_window_score(path, [w] { return native::window_text(w); });
}

native::WindowId find_game_window() {
    native::WindowId best = 0;
    int best_score = 0;
    for (native::WindowId w : native::top_level_windows()) {
        const int score = game_window_score(w);
        // Strictly greater, so the first of several equal windows stays and a score of 0 is never
        // chosen.
        if (score > best_score) {
            best = w;
            best_score = score;
            if (best_score == kScoreByPath) break;  // nothing later can win
        }
    }
    return best;
}

std::optional<native::ClientWindow> find_game_program_window(const std::vector<native::ClientWindow>& clients,
                                                            native::WindowId known) {
    const auto is_game = [own = native::current_process_id()](const native::ClientWindow& c) {
        // Unlike in the score, a missing process id or program rules the window out here.
        return c.owner == 0 && c.pid && *c.pid != own && c.program && is_game_process_path(*c.program);
    };
    auto found = std::find_if(clients.begin(), clients.end(),
                              [&](const native::ClientWindow& c) { return c.id == known && known != 0; });
    // The known window must pass again before it is kept, as its id alone does not prove which
    // program it belongs to.
    if (found == clients.end() || !is_game(*found)) found = std::find_if(clients.begin(), clients.end(), is_game);
    if (found == clients.end()) return std::nullopt;
    return *found;
}

}  // namespace vdr::keys
