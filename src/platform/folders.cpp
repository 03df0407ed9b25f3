/*
 * Chooses folders from environment variables, read anew on each call. A variable set to an empty
 * string counts as unset, so the next choice applies. Nothing here creates a folder or checks that
 * it exists.
 */
#include "platform/folders.hpp"

#include <cstdlib>

namespace vdr::platform {

std::optional<std::string> env_var(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    // Copied, because a later change to the environment may invalidate the pointer.
    return std::string(v);
}

static std::optional<std::filesystem::path> non_empty_env(const char* name) {
    auto v = env_var(name);
    if (!v || v->empty()) return std::nullopt;
    return std::filesystem::path(*v);
}

std::filesystem::path temp_dir() {
    if (auto t = non_empty_env("TMPDIR")) return *t;
    return "/tmp";
}

std::optional<std::filesystem::path> local_data_dir() {
    if (auto d = non_empty_env("LOCALAPPDATA")) return d;
    if (auto d = non_empty_env("XDG_DATA_HOME")) return d;
    if (auto home = non_empty_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

}  // namespace vdr::platform
