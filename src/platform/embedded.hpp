#pragma once
// The front end's built files, compiled into the executable by tools/embed (see
// cmake/VdrEmbed.cmake): as Brotli streams, or as they are where Brotli saves too
// little to be worth inflating on every request (images already compressed).
// Nothing is read from disk at run time.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace vdr::platform {

enum class Storage : unsigned char { brotli, raw };

struct EmbeddedFile {
    std::string_view path;    // place in the build folder: leading "/", forward slashes
    std::string_view stored;  // the octets as stored; identical files share them
    Storage storage = Storage::brotli;
    // Octets served: known when the table is built, so a stream inflates in one
    // pass into a buffer of this size and a stream that disagrees is refused.
    std::size_t size = 0;
};

struct EmbeddedTable {
    // Sorted by path in byte order, no path twice: find_embedded_file searches it.
    std::span<const EmbeddedFile> files;
    // "'sha256-<Base64 of SHA-256>'" for each file under "/assets/" ending in ".js",
    // in path order.
    std::span<const std::string_view> script_hashes;
};

// The table of the front end this executable was built with. Defined by the
// generated source of the one table library linked in (vdr_embedded, or a test's).
const EmbeddedTable& embedded_table();

// Exact match on the path; nullptr when the table has no such file.
inline const EmbeddedFile* find_embedded_file(const EmbeddedTable& table, std::string_view path) {
    const auto it = std::lower_bound(
        table.files.begin(), table.files.end(), path,
        [](const EmbeddedFile& file, std::string_view p) { return file.path < p; });
    return it != table.files.end() && it->path == path ? &*it : nullptr;
}

}  // namespace vdr::platform
