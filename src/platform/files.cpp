/*
 * Does file work on raw descriptors and turns each failing system call into a message built from
 * its errno. Plain reads and writes share one opening step that lets only regular files through,
 * while a replacement fills a new file beside the target and renames it into place. The cleanup of
 * leftovers recognises them by the name pattern the replacement uses, so the two must change
 * together.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vdr::platform {

std::string os_error_text(int error_number) {
    return std::string(std::strerror(error_number)) + " (os error " +
           std::to_string(error_number) + ")";
}

// write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. A result of zero counts as an I/O error, or the loop could spin forever. Empty data
// succeeds without a write.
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

// Opens without waiting: a planted FIFO would block the open until a peer came.
// Anything but a regular file is refused.
static Result<int> open_regular_file(const std::filesystem::path& path, int flags, struct stat* opened = nullptr) {
    // The mode counts only when this call creates the file; an existing one keeps its permissions.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat info {};
    // Held apart from errno, which the close below may overwrite.
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (!S_ISREG(info.st_mode)) error = ENXIO;  // open's own answer for a socket or a readerless FIFO
    if (error != 0) {
        ::close(fd);
        return fail(os_error_text(error));
    }
    if (opened) *opened = info;
    return fd;
}

static Status write_regular_file(const std::filesystem::path& path, std::string_view data, bool append) {
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders are
    // still followed.
    auto fd = open_regular_file(path, O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : 0));
    if (!fd) return fail(fd.error());
    // Truncated only once it is known to be a regular file.
    Status s = append || ::ftruncate(fd.value(), 0) == 0 ? write_all(fd.value(), data) : fail(os_error_text(errno));
    // A failed close is reported only when the write succeeded, so the first error wins.
    if (::close(fd.value()) != 0 && s.ok()) return fail(os_error_text(errno));
    return s;
}

Status append_private_file(const std::filesystem::path& path, std::string_view data) {
    return write_regular_file(path, data, true);
}

Status write_private_file(const std::filesystem::path& path, std::string_view data) {
    return write_regular_file(path, data, false);
}

static std::string larger_than_text(std::uint64_t max_bytes) {
    return "larger than " + std::to_string(max_bytes) + " bytes";
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    struct stat info {};
    auto fd = open_regular_file(path, O_RDONLY, &info);
    if (!fd) return fail(fd.error());
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        ::close(fd.value());
        return fail(larger_than_text(max_bytes));
    }
    std::string content;
    char block[65'536];
    int error = 0;
    bool too_large = false;
    while (true) {
        const ssize_t n = ::read(fd.value(), block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        // content never exceeds max_bytes, so the subtraction cannot wrap, whereas a sum could
        // with the default limit. With a limit of 100,000, a first block of 65,536 leaves 34,464,
        // and a next block of 34,465 is refused.
        if (static_cast<std::uint64_t>(n) > max_bytes - content.size()) {
            too_large = true;
            break;
        }
        content.append(block, static_cast<size_t>(n));
    }
    ::close(fd.value());
    if (error != 0) return fail(os_error_text(error));
    if (too_large) return fail(larger_than_text(max_bytes));
    return content;
}

// mkstemp's template: the target's name, a dot and this many letters or digits.
constexpr std::size_t kReplacementTag = 6;

static bool is_replacement_of(const std::string& name, const std::string& target) {
    // For the target "a.json" a match has 6 + 1 + 6 = 13 characters, as in "a.json.Xy12Zz". The
    // length test also keeps the iterators below in range.
    if (name.size() != target.size() + 1 + kReplacementTag || !name.starts_with(target + ".")) return false;
    return std::all_of(name.end() - kReplacementTag, name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Must not run during a replacement of the same path: the file being written matches too and would
// be removed before its rename.
void remove_orphaned_replacements(const std::filesystem::path& path) {
    std::error_code ec;
    const std::string target = path.filename().string();
    // Non-throwing steps: a folder that cannot be read is simply left as it is.
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // The link itself is examined, not what it points to, so a symbolic link with a matching
        // name stays.
        if (it->symlink_status(type_ec).type() == std::filesystem::file_type::regular &&
            is_replacement_of(it->path().filename().string(), target))
            (void)remove_file(it->path());
    }
}

Status replace_file_atomically(const std::filesystem::path& path, std::string_view data) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(os_error_text(ec.value()));
    std::string tmpl = path.string() + "." + std::string(kReplacementTag, 'X');
    // mkstemp writes the chosen name back into tmpl, which the rename and the unlink below rely
    // on.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(os_error_text(errno));
    Status s = write_all(fd, data);
    // Flushed before the rename, or a crash could leave the target's name on incomplete data.
    if (s.ok() && ::fsync(fd) != 0) s = fail(os_error_text(errno));
    if (::close(fd) != 0 && s.ok()) s = fail(os_error_text(errno));
    if (s.ok() && ::rename(tmpl.c_str(), path.c_str()) != 0) s = fail(os_error_text(errno));
    // Whichever step failed, the target still has its old content.
    if (!s.ok()) ::unlink(tmpl.c_str());
    return s;
}

Status remove_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
    return ok_status();
}

}  // namespace vdr::platform
