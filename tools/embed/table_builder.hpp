#pragma once
// Turns the front end's build folder into the C++ source of the embedded file table
// (the types in src/platform/embedded.hpp). Kept apart from the command line so the
// tests can build tables from files in memory.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdr::embed {

struct SourceFile {
    std::string path;     // place in the folder: leading "/", forward slashes
    std::string content;
};

struct Table {
    struct Entry {
        std::string path;
        std::size_t stream = 0;  // index into streams
    };
    struct Stream {
        std::string octets;  // a Brotli stream, or the content itself when raw
        bool raw = false;
        std::size_t size = 0;  // of the content
    };
    std::vector<Entry> entries;    // sorted by path, byte order
    std::vector<Stream> streams;   // one per distinct content
    std::vector<std::string> script_hashes;
};

// Every regular file under dist, sorted by path. Throws std::runtime_error when
// the folder is missing or unreadable, holds no file, or holds a link to a folder
// or a special file (which would otherwise be left out without a word).
std::vector<SourceFile> read_folder(const std::filesystem::path& dist);

std::string brotli_compress(std::string_view content);

// Brotli, unless it saves under a tenth of the content (images that are compressed
// already): then the content as it stands, which is served without inflating.
Table::Stream stored_form(std::string content);

// Sorts by path, shares one stream (in its stored_form) among identical contents, and lists the script
// hash text "'sha256-" + Base64(SHA-256(content)) + "'" of each file under
// "/assets/" ending in ".js", in path order. Throws std::invalid_argument on a path
// given twice or one without a leading "/".
Table build_table(std::vector<SourceFile> files);

// The generated C++ source; the same table always gives the same bytes.
std::string render_source(const Table& table);

}  // namespace vdr::embed
