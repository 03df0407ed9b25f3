/*
 * Turns a request path into the bytes and content type of an embedded file. serve_path decodes the
 * path into a table key and tries it through serve_key, which finds the entry, inflates it with
 * Brotli unless it is stored raw, and names its type. When that misses and the path has no
 * extension, the same step is repeated for the fallback pages. A miss is an empty optional at each
 * level, so an absent entry and a damaged stream lead to the same fallbacks.
 */
#include "platform/serving.hpp"

#include <cstdint>
#include <filesystem>
#include <utility>

#include <brotli/decode.h>
#include <glib.h>

namespace vdr::platform {

namespace {

std::optional<std::string> percent_decode(std::string_view text) {
    GError* error = nullptr;
    // Takes a length, so the view needs no terminator, and the result is counted bytes that may
    // hold NUL. The reference it returns is owned here and released after the copy.
    GBytes* bytes = g_uri_unescape_bytes(text.data(), static_cast<gssize>(text.size()), nullptr, &error);
    if (bytes == nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string decoded = size == 0 ? std::string() : std::string(data, size);
    g_bytes_unref(bytes);
    return decoded;
}

// The table key a request path names, before any fallback.
std::optional<std::string> table_key(std::string_view request_path) {
    std::optional<std::string> path = percent_decode(request_path);
    if (!path) return std::nullopt;
    // One slash goes, so "/docs/" becomes "/docs" and "/" becomes empty, which the next line maps
    // to the index page.
    if (path->ends_with('/')) path->pop_back();
    if (path->empty()) return std::string("/index.html");
    if (!path->starts_with('/')) *path = "/" + *path;
    return path;
}

std::optional<ServedFile> serve_key(const EmbeddedTable& table, const std::string& key) {
    const EmbeddedFile* file = find_embedded_file(table, key);
    if (file == nullptr) return std::nullopt;
    std::optional<std::string> body =
        file->storage == Storage::raw ? std::string(file->stored) : inflate(file->stored, file->size);
    if (!body) return std::nullopt;
    return ServedFile{std::string(content_type_of(key)), std::move(*body), key};
}

}  // namespace

std::optional<std::string> inflate(std::string_view compressed, std::size_t size) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (decoder == nullptr) return std::nullopt;
    std::string body(size, '\0');
    auto next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    std::size_t available_in = compressed.size();
    auto next_out = reinterpret_cast<std::uint8_t*>(body.data());
    std::size_t available_out = size;
    // The decoder's own one-shot call would take stray octets after the end.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder, &available_in, &next_in, &available_out, &next_out, nullptr);
    BrotliDecoderDestroyInstance(decoder);
    // All three tests are needed: the stream reached its end, no input is left over, and the
    // buffer is exactly full. A stream of 10 octets inflated with size 12 leaves available_out at
    // 2 and is refused.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0)
        return std::nullopt;
    return body;
}

std::string_view content_type_of(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> by_ending[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},
        {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},
        {".webp", "image/webp"},
    };
    // The comparison is case-sensitive, so "/A.PNG" gets the general type.
    for (const auto& [ending, type] : by_ending)
        if (path.ends_with(ending)) return type;
    return "application/octet-stream";
}

std::optional<ServedFile> serve_path(const EmbeddedTable& table, std::string_view request_path) {
    const std::optional<std::string> key = table_key(request_path);
    if (key) {
        if (auto served = serve_key(table, *key)) return served;
    }
    // A name with an extension asks for a file (a script, data, an image): answering
    // it with a page would run that page where a script was wanted.
    if (std::filesystem::path(key ? std::string_view(*key) : request_path).has_extension()) return std::nullopt;
    if (key) {
        // For "/settings" the tries are "/settings", "/settings.html", "/settings/index.html" and
        // at last "/index.html".
        for (const std::string& candidate : {*key + ".html", *key + "/index.html"})
            if (auto served = serve_key(table, candidate)) return served;
    }
    return serve_key(table, "/index.html");
}

}  // namespace vdr::platform
