/*
 * Fetches an offered installer over https, checks its digest and starts it. start_update_install
 * validates the request on the caller's thread, claims the process-wide running flag and hands
 * install_update to a worker. There download_to_file streams the body to disk through
 * InstallerFile, sha256_file_hex reads the finished file back, and only a matching digest leads to
 * the execute bit, the start hook and the exit request, in that order. A failure comes back to the
 * worker as a text; it clears the flag and calls report_failure.
 */
#include "lib/net/update_install.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <openssl/evp.h>

#include "lib/net/https_client.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace vdr::net {
namespace {

std::atomic<bool> g_update_running{false};

// Owns one descriptor, -1 meaning none. Copying is deleted because two owners would close the same
// number twice, the second time perhaps hitting a descriptor opened since.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    // The close result matters after writing: a deferred write error shows there.
    int close() {
        const int r = fd_ >= 0 ? ::close(fd_) : 0;
        // Forgotten whatever ::close returned, so a second close() or the destructor does nothing.
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

bool is_hex_lower(std::string_view s) {
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The file has to go before its folder. Errors are dropped, as the callers are already on a
// failure path.
void remove_installer(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path.parent_path(), ignored);  // only when left empty
}

// The installer file, created on the first byte of an accepted reply. Unless it is
// kept, it goes with its folder when the download ends: one that fails, or is
// stopped because the program quits, leaves nothing in the temporary folder.
class InstallerFile {
public:
    InstallerFile(const std::filesystem::path& temp_root, const std::string& file_name)
        : temp_root_(temp_root), file_name_(file_name) {}
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;
    ~InstallerFile() {
        if (kept_ || path_.empty()) return;
        fd_.close();
        remove_installer(path_);
    }

    std::optional<std::string> open() {
        // write() comes through here for each chunk, so an open file is left as it is.
        if (fd_.get() >= 0) return std::nullopt;
        std::error_code ignored;
        std::filesystem::create_directories(temp_root_, ignored);
        // mkdtemp makes the folder 0700 and fails on any existing name, links included.
        std::string folder = (temp_root_ / "vdr-update-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so `folder` names the real
        // directory afterwards.
        if (!mkdtemp(folder.data())) return platform::os_error_text(errno);
        const auto path = std::filesystem::path(folder) / ("vdr-update-" + file_name_);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            // Saved before rmdir, which may overwrite errno.
            const int e = errno;
            ::rmdir(folder.c_str());
            return platform::os_error_text(e);
        }
        fd_.reset(fd);
        // Set only once the file exists; from here on the destructor removes file and folder
        // unless keep() was called.
        path_ = path;
        return std::nullopt;
    }

    std::optional<std::string> write(std::string_view bytes) {
        if (auto error = open()) return error;
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return platform::os_error_text(errno);
            if (n == 0) return std::string("failed to write whole buffer");
            // A write may take only part: after 40,000 of 65,536 bytes, the other 25,536 go in the
            // next round.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

    std::optional<std::string> close() {
        if (fd_.close() != 0) return platform::os_error_text(errno);
        return std::nullopt;
    }

    // The whole download is in: the file stays.
    std::filesystem::path keep() {
        kept_ = true;
        return path_;
    }

private:
    std::filesystem::path temp_root_;
    std::string file_name_;
    std::filesystem::path path_;  // empty until the file exists
    Fd fd_;
    bool kept_ = false;
};

}  // namespace

bool is_allowed_download_url(std::string_view url, std::string_view download_host) {
    const std::string u = platform::ascii_lower(platform::trim(url));
    const std::string host = platform::ascii_lower(download_host);
    const std::string tail(kDownloadFolder);
    // The host is followed directly by the folder's leading slash, so with host "a.b" a URL for
    // "a.b.c" fails at the second dot.
    const bool prefixed = u.starts_with("https://" + host + tail) ||
                          u.starts_with("https://www." + host + tail);
    // Decoding turns "%2e%2e" into "..", so the escaped form is refused as well, and so is text
    // that does not decode.
    const auto decoded = percent_decode(u);
    return prefixed && decoded && decoded->find("..") == std::string::npos;
}

Result<UpdateInstallJob> check_update_request(std::string_view url, std::string_view sha256,
                                              std::string_view file_name,
                                              std::string_view download_host) {
    if (!is_allowed_download_url(url, download_host)) return fail("download host not allowed");
    const std::string_view name = platform::trim(file_name);
    // The name becomes the end of a single path component, so a separator in it would point to
    // another folder. The ".." test also refuses a name like "a..b".
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos || platform::has_control_char(name)) {
        return fail("bad file name");
    }
    const std::string digest = platform::ascii_lower(platform::trim(sha256));
    // SHA-256 gives 32 bytes, two hex digits each; lower case is what digest_to_hex produces.
    if (digest.size() != 64 || !is_hex_lower(digest)) return fail("bad checksum");
    return UpdateInstallJob{std::string(name), std::string(platform::trim(url)), digest};
}

Result<std::filesystem::path> download_to_file(const std::string& url,
                                               const std::filesystem::path& temp_root,
                                               const std::string& file_name,
                                               const DownloadSource& source) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers all hops: with the default 120 s, a request that starts after 50 s of
    // redirects gets 70 s.
    const auto deadline = Clock::now() + source.timeout;
    InstallerFile file(temp_root, file_name);
    std::string current = url;
    for (int hop = 0;; ++hop) {
        HttpRequest request;
        request.url = current;
        request.extra_ca_file = source.extra_ca_file;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Past the deadline `left` is zero or negative; the request still gets a positive timeout
        // of 1 ms.
        request.timeout = std::max(left, std::chrono::milliseconds(1));
        std::optional<std::string> file_error;
        request.sink = [&file, &file_error](std::string_view chunk) {
            file_error = file.write(chunk);
            return file_error;
        };
        request.sink_block_bytes = kBlockSize;
        request.max_body_bytes = source.max_bytes;

        const auto outcome = https_exchange(request);
        if (!outcome) return fail("download failed: " + outcome.error());
        const HttpReply& reply = outcome.value();
        const std::string status = "HTTP status " + std::to_string(reply.status);
        if (reply.status >= 400) return fail("download failed: " + status);
        if (reply.status >= 300) {
            if (reply.redirect_url.empty()) return fail("download failed: " + status + " without a location");
            // Hops count from 0, so five redirects are followed and a sixth, met at hop 5, fails.
            if (hop == kMaxDownloadRedirects) return fail("download failed: too many redirects");
            if (!is_allowed_download_url(reply.redirect_url, source.download_host)) {
                return fail("download failed: redirect to an address that is not allowed");
            }
            current = reply.redirect_url;
            continue;
        }
        // Looked at before the read error, so a failure of the file keeps its own text without the
        // "download failed: " prefix.
        if (file_error) return fail(*file_error);
        if (reply.read_error) return fail("download failed: " + *reply.read_error);
        if (auto error = file.open()) return fail(*error);  // an empty body is still a file
        // Closed before keep(), so a write error that shows only now still gets the file removed.
        if (auto error = file.close()) return fail(*error);
        return file.keep();
    }
}

Result<std::string> sha256_file_hex(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return fail(platform::os_error_text(errno));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return fail("SHA-256 is not available");
    }
    // The file is hashed block by block, so memory use does not grow with its size; an empty file
    // gives the digest of no bytes.
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockSize]);
    while (true) {
        const ssize_t n = ::read(fd.get(), block.get(), kBlockSize);
        if (n < 0) return fail(platform::os_error_text(errno));
        if (n == 0) break;
        EVP_DigestUpdate(ctx.get(), block.get(), static_cast<std::size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    return digest_to_hex(std::span<const unsigned char>(digest, length));
}

std::string digest_to_hex(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        // High half first: 0xA7 becomes "a7".
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

Status install_update(const UpdateInstallJob& job, const DownloadSource& source,
                      const std::filesystem::path& temp_root, const UpdateHooks& hooks) {
    const auto path = download_to_file(job.url, temp_root, job.file_name, source);
    if (!path) return fail(path.error());
    const auto digest = sha256_file_hex(path.value());
    if (!digest) return fail(digest.error());
    if (digest.value() != job.sha256) {
        // keep() ended the automatic removal, so the rejected file and its folder are deleted
        // here.
        remove_installer(path.value());
        return fail("checksum mismatch");
    }
    // Executable only now that the bytes are the ones offered.
    if (::chmod(path->c_str(), 0700) != 0) return fail(platform::os_error_text(errno));
    if (auto started = hooks.start_installer(path.value()); !started) return started;
    hooks.request_exit();
    return ok_status();
}

Status start_update_install(std::string_view url, std::string_view sha256,
                            std::string_view file_name, const DownloadSource& source,
                            const std::filesystem::path& temp_root, UpdateHooks hooks,
                            const ThreadStarter& start_thread) {
    auto job = check_update_request(url, sha256, file_name, source.download_host);
    if (!job) return fail(job.error());
    // Test and set are one atomic step, so of two racing callers only one goes on. It follows the
    // checks, so a refused request never sets the flag.
    if (g_update_running.exchange(true)) return fail("update already running");
    // Captured by value, because the worker may still run after this call has returned and its
    // reference arguments are gone.
    auto update_install_worker = [job = std::move(job.value()), source, temp_root,
                                  hooks = std::move(hooks)] {
        // After a started installer the flag stays set: the program is exiting.
        if (auto done = install_update(job, source, temp_root, hooks); !done) {
            // Cleared before the report, so a retry made from the hook is not refused as already
            // running.
            g_update_running = false;
            hooks.report_failure(done.error());
        }
    };
    // Without a worker nothing would clear the flag or report a failure, so the process ends here
    // instead of returning a status.
    if (!start_thread(std::move(update_install_worker))) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
    return ok_status();
}

}  // namespace vdr::net
