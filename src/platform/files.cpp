#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vdr::platform {

std::string os_error_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " +
           std::to_string(error_number) + ")";
}

static Status write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(os_error_text(errno));
        if (n == 0) return fail(os_error_text(EIO));
        data.remove_prefix(static_cast<size_t>(n));
    }
    return ok_status();
}

static Status write_with_flags(const std::filesystem::path& path, std::string_view data, int flags) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(os_error_text(errno));
    Status s = write_all(fd, data);
    if (::close(fd) != 0 && s.ok()) return fail(os_error_text(errno));
    return s;
}

Status append_private_file(const std::filesystem::path& path, std::string_view data) {
    return write_with_flags(path, data, O_APPEND);
}

Status write_private_file(const std::filesystem::path& path, std::string_view data) {
    return write_with_flags(path, data, O_TRUNC);
}

Status replace_file_atomically(const std::filesystem::path& path, std::string_view data) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(os_error_text(ec.value()));
    std::string tmpl = path.string() + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(os_error_text(errno));
    Status s = write_all(fd, data);
    if (s.ok() && ::fsync(fd) != 0) s = fail(os_error_text(errno));
    if (::close(fd) != 0 && s.ok()) s = fail(os_error_text(errno));
    if (s.ok() && ::rename(tmpl.c_str(), path.c_str()) != 0) s = fail(os_error_text(errno));
    if (!s.ok()) ::unlink(tmpl.c_str());
    return s;
}

Status remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    return ok_status();
}

}  // namespace vdr::platform
