#pragma once
// Where the program keeps its files.
#include <filesystem>
#include <optional>
#include <string>

namespace vdr::platform {

// $TMPDIR when set and non-empty, else /tmp. Shared between users: create files
// there with open_private_file.
std::filesystem::path temp_dir();

// $LOCALAPPDATA when set and non-empty, else $XDG_DATA_HOME, else ~/.local/share;
// none when none of them can be found.
std::optional<std::filesystem::path> local_data_dir();

// The value of an environment variable, none when it is unset.
std::optional<std::string> env_var(const char* name);

}  // namespace vdr::platform
