#pragma once
// The update installer: checks an offered download, fetches it into a private
// folder, verifies its SHA-256 digest and starts it. One update at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace vdr::net {

inline constexpr std::string_view kDownloadFolder = "/downloads/voidreach-revuvovu/";
inline constexpr std::size_t kBlockSize = 65'536;
inline constexpr int kMaxDownloadRedirects = 5;
// Far above any installer of the program; a download announced or grown past it
// is stopped before it can fill the temporary folder.
inline constexpr std::uint64_t kMaxInstallerBytes = 512ull * 1024 * 1024;

struct UpdateInstallJob {
    std::string file_name;  // trimmed
    std::string url;        // trimmed, case kept: the text that was checked
    std::string sha256;     // trimmed, lower case
};

struct DownloadSource {
    std::string download_host;
    std::string extra_ca_file;
    std::chrono::milliseconds timeout{120'000};  // the whole download, redirects included
    std::uint64_t max_bytes = kMaxInstallerBytes;
};

// What the worker does to the world; the command binds them to the application.
struct UpdateHooks {
    std::function<Status(const std::filesystem::path&)> start_installer;
    std::function<void()> request_exit;
    std::function<void(const std::string& error)> report_failure;
};

using ThreadStarter = std::function<bool(std::function<void()>)>;

// https on the download host, with or without "www.", under the download folder,
// compared lower-cased (ASCII); no ".." anywhere, percent escapes decoded.
bool is_allowed_download_url(std::string_view url, std::string_view download_host);

// "download host not allowed", "bad file name" or "bad checksum", checked in that
// order.
Result<UpdateInstallJob> check_update_request(std::string_view url, std::string_view sha256,
                                              std::string_view file_name,
                                              std::string_view download_host);

// Streams the reply into "vdr-update-<file name>" inside a new private folder
// under temp_root, made only once a 2xx reply begins; answers the file's path.
// Every redirect must again be an allowed address. Failures of the network, a
// body over the source's max_bytes and a stop of the worker included, read
// "download failed: ..."; a failure of the file is its own text. A download that
// fails leaves no file behind.
Result<std::filesystem::path> download_to_file(const std::string& url,
                                               const std::filesystem::path& temp_root,
                                               const std::string& file_name,
                                               const DownloadSource& source);

Result<std::string> sha256_file_hex(const std::filesystem::path& path);
std::string digest_to_hex(std::span<const unsigned char> bytes);

// Download, verify, make executable, start, request the exit; the failure text
// otherwise.
Status install_update(const UpdateInstallJob& job, const DownloadSource& source,
                      const std::filesystem::path& temp_root, const UpdateHooks& hooks);

// The checks, then install_update on a thread of its own, whose failure goes to
// report_failure; "update already running" while an earlier one has not failed.
Status start_update_install(std::string_view url, std::string_view sha256,
                            std::string_view file_name, const DownloadSource& source,
                            const std::filesystem::path& temp_root, UpdateHooks hooks,
                            const ThreadStarter& start_thread);

}  // namespace vdr::net
