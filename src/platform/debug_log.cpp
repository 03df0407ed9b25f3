#include "platform/debug_log.hpp"

#include <string>

#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/threads.hpp"

namespace vdr::platform {

void append_debug_log(std::string_view message) {
    std::string line = std::to_string(now_millis());
    line += ' ';
    line += message;
    line += '\n';
    // One append-mode write a line keeps concurrent writers' lines whole.
    (void)append_private_file(temp_dir() / "vdr-overlay-debug.log", line);
}

}  // namespace vdr::platform
