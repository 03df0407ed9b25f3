// "vdr-ops-hud-ready.flag" in the temporary folder: written whole on every ready
// report, deleted on every not-ready one. Nothing reads it back.
#include <algorithm>
#include <string>

#include "lib/overlay/hud/commands.hpp"
#include "platform/debug_log.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/threads.hpp"

namespace vdr::overlay {

namespace {

// The page's texts go into line-based files: a line break in them must not
// forge a line of its own.
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string logged(const std::optional<std::string>& text) { return text ? one_line(*text) : "-"; }

}  // namespace

Status vdr_verify_hud_ready(bool ready, const std::optional<std::string>& href,
                            const std::optional<std::string>& title) {
    platform::append_debug_log(std::string("verify_ready ready=") + (ready ? "true" : "false") + " href=" + logged(href) +
                            " title=" + logged(title));
    const auto path = platform::temp_dir() / "vdr-ops-hud-ready.flag";
    if (!ready) {
        (void)platform::remove_file(path);
        return ok_status();
    }
    const std::string content = "ready=1\nhref=" + one_line(href.value_or("")) + "\ntitle=" +
                                one_line(title.value_or("")) + "\nts=" + std::to_string(platform::now_millis()) +
                                "\n";
    return platform::write_private_file(path, content);
}

}  // namespace vdr::overlay
