// Kept apart from the other commands: only this body needs the application, so
// programs that use the rest link no windowing backend.
#include "lib/net/commands.hpp"
#include "lib/net/endpoints.hpp"
#include "lib/net/process_start.hpp"
#include "lib/net/update_install.hpp"
#include "platform/folders.hpp"
#include "platform/threads.hpp"

namespace vdr::net {

Status vdr_update_install(platform::App& app, const std::string& url, const std::string& sha256,
                          const std::string& file_name) {
    const Endpoints endpoints = active_endpoints();
    DownloadSource source{endpoints.download_host, endpoints.extra_ca_file};
    source.max_bytes = endpoints.max_installer_bytes;
    platform::App* a = &app;  // the application outlives every worker
    UpdateHooks hooks{
        .start_installer = start_detached_process,
        .request_exit = [a] { platform::exit_app(*a, 0); },
        .report_failure =
            [a](const std::string& error) {
                platform::emit_to_all(*a, "vdr-update-failed", platform::Json{{"error", error}});
            },
    };
    return start_update_install(url, sha256, file_name, source, platform::temp_dir(),
                                std::move(hooks), platform::spawn_worker);
}

}  // namespace vdr::net
