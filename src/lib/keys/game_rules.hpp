#pragma once
// How the game's window is recognised: by its process's executable, else by its
// title. Pure functions over texts, so every case can be checked without a desktop.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vdr::keys {

inline constexpr int kScoreByPath = 100;
inline constexpr int kScoreByTitle = 50;

// True when the path names the game's executable. Backslashes count as folder
// separators and case is ignored; the launcher's executables never count.
bool is_game_process_path(std::string_view path);

// True when the title names the game and none of its companion programs.
bool is_game_window_title(std::string_view title);

// What the title rule sees of a title: at most its first 511 UTF-16 units. None
// for an empty title, a title that is not UTF-8, or one whose cut falls inside a
// character, none of which can name the game.
std::optional<std::string> title_as_read(std::string_view title);

// A candidate window's score from its process's executable path (none when the
// process could not be read) and its title, read only when the path fails.
int game_window_score(const std::optional<std::string>& image_path,
                      const std::function<std::optional<std::string>()>& read_title);

}  // namespace vdr::keys
