#pragma once
// Answers the page requests of the application's own origin from the embedded
// table. Free of any toolkit, so the web-view backend and the tests share it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/embedded.hpp"

namespace vdr::platform {

struct ServedFile {
    std::string content_type;
    std::string body;           // the inflated file, a fresh copy on every call
    std::string resolved_path;  // the table path that answered, e.g. "/index.html"
};

// request_path is the path of the request's address, still percent-encoded.
// It is decoded, loses one trailing "/", and an empty path means "index.html".
// A path the table lacks, or whose stream fails to inflate, is not found when its
// last segment has an extension; any other is tried again with ".html" appended,
// then "/index.html" appended, then as "/index.html", and is not found only when
// all four miss. A path with a malformed escape misses its own tries (its
// extension is read from the encoded text).
std::optional<ServedFile> serve_path(const EmbeddedTable& table, std::string_view request_path);

// The whole file of one stream, inflated in one pass into a buffer of the given
// size; nullopt when the stream is corrupt, truncated, followed by stray octets, or
// inflates to any other size.
std::optional<std::string> inflate(std::string_view compressed, std::size_t size);

// By the path's ending: ".html" "text/html", ".js" "text/javascript", ".css"
// "text/css", ".json" "application/json", ".svg" "image/svg+xml", ".png"
// "image/png", ".webp" "image/webp", else "application/octet-stream".
std::string_view content_type_of(std::string_view path);

}  // namespace vdr::platform
