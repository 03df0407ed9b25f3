#pragma once
// File reads and writes with the safety the program needs everywhere: files in
// the shared temporary folder never follow a planted link and are private to the
// user, and a file that holds user data is replaced whole or not at all.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace vdr::platform {

// The system's message for an error number, then " (os error N)".
std::string os_error_text(int error_number);

// Both create the file with mode 0600, refuse a symbolic link and anything that is
// not a regular file (a FIFO, a socket) without waiting on it.
// Appends in one write.
Status append_private_file(const std::filesystem::path& path, std::string_view data);
// Creates or truncates.
Status write_private_file(const std::filesystem::path& path, std::string_view data);
// The whole file, without waiting: a FIFO or a device at the path is refused at
// once. A link to a regular file is read: the user's own folders may hold one.
// A file larger than max_bytes is refused by its size before anything is read, and
// one that grows past it while being read is refused there.
Result<std::string> read_regular_file(const std::filesystem::path& path,
                                      std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());
// Creates the parent folders, writes a temporary file beside the target, flushes
// it and renames it over the target.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view data);
// Removes the temporary files that replace_file_atomically left beside the target
// when the process died mid-write; nothing else in the folder is touched.
void remove_orphaned_replacements(const std::filesystem::path& path);
// Removes a file; a missing file is no error.
Status remove_file(const std::filesystem::path& path);

}  // namespace vdr::platform
