#include "lib/shell/debug_log.hpp"

#include <string>

#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/threads.hpp"

namespace vdr::shell {

void append_debug_log(std::string_view message) {
    std::string line = std::to_string(platform::now_millis());
    line += ' ';
    line += message;
    line += '\n';
    // One append-mode write a line keeps concurrent writers' lines whole.
    (void)platform::append_private_file(platform::temp_dir() / "vdr-overlay-debug.log", line);
}

}  // namespace vdr::shell
