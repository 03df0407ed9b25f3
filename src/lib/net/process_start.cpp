#include "lib/net/process_start.hpp"

#include <signal.h>
#include <spawn.h>

#include <string>

#include "platform/files.hpp"

extern char** environ;

namespace vdr::net {

Status start_detached_process(const std::filesystem::path& program) {
    posix_spawnattr_t attr;
    if (const int e = posix_spawnattr_init(&attr)) return fail(platform::os_error_text(e));
    // Ignored signals stay ignored across exec, and this process ignores SIGPIPE
    // for its TLS writes: the installer starts with every signal at its default
    // and none blocked.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int e = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (e != 0) return fail(platform::os_error_text(e));
    return ok_status();
}

}  // namespace vdr::net
