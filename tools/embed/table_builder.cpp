#include "table_builder.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace vdr::embed {
namespace fs = std::filesystem;

namespace {

std::string read_whole(const fs::path& file) {
    std::string content(fs::file_size(file), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size())) ||
        in.peek() != std::ifstream::traits_type::eof())
        throw std::runtime_error("cannot read " + file.string() + " whole");
    return content;
}

// One octet as it stands in a string literal. Octal escapes are never longer than
// three digits, so a digit that follows one cannot extend it (a hex escape would
// swallow it).
void append_literal_octet(std::string& out, unsigned char c) {
    static constexpr char digits[] = "01234567";
    if (c == '\\' || c == '"') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {  // '?' could start a trigraph
        out += static_cast<char>(c);
    } else {
        out += '\\';
        out += digits[c >> 6];
        out += digits[(c >> 3) & 7];
        out += digits[c & 7];
    }
}

// A long literal is split into adjacent literals of about one source line each;
// the compiler joins them.
void append_literal(std::string& out, std::string_view bytes, std::string_view indent) {
    constexpr std::size_t line_width = 100;
    out += '"';
    std::size_t line_start = out.size();
    for (unsigned char c : bytes) {
        if (out.size() - line_start >= line_width) {
            out += "\"\n";
            out += indent;
            out += '"';
            line_start = out.size();
        }
        append_literal_octet(out, c);
    }
    out += '"';
}

std::string view_expr(std::string_view bytes) {
    std::string out = "std::string_view(";
    append_literal(out, bytes, "");
    out += ", " + std::to_string(bytes.size()) + ")";
    return out;
}

std::string script_hash_text(std::string_view content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (!EVP_Digest(content.data(), content.size(), digest, &digest_size, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int base64_size = EVP_EncodeBlock(base64, digest, static_cast<int>(digest_size));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), base64_size) + "'";
}

}  // namespace

std::vector<SourceFile> read_folder(const fs::path& dist) {
    std::error_code ec;
    if (!fs::is_directory(dist, ec))
        throw std::runtime_error("front-end build folder not found: " + dist.string());
    std::vector<SourceFile> files;
    fs::recursive_directory_iterator it(dist, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (entry.is_directory() && !entry.is_symlink()) continue;
        if (!entry.is_regular_file())
            throw std::runtime_error("a link to a folder or a special file: " + entry.path().string());
        const std::string rel = entry.path().lexically_relative(dist).generic_string();
        files.push_back({"/" + rel, read_whole(entry.path())});
    }
    if (ec) throw std::runtime_error("cannot list " + dist.string() + ": " + ec.message());
    if (files.empty()) throw std::runtime_error("no files in " + dist.string());
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

std::string brotli_compress(std::string_view content) {
    std::string out(BrotliEncoderMaxCompressedSize(content.size()), '\0');
    std::size_t size = out.size();
    if (size == 0 ||
        !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               content.size(), reinterpret_cast<const std::uint8_t*>(content.data()),
                               &size, reinterpret_cast<std::uint8_t*>(out.data())))
        throw std::runtime_error("Brotli could not compress " + std::to_string(content.size()) +
                                 " octets");
    out.resize(size);
    return out;
}

Table::Stream stored_form(std::string content) {
    std::string compressed = brotli_compress(content);
    const std::size_t size = content.size();
    // compressed < 0.9 x content, in integers.
    if (10 * compressed.size() < 9 * size) return {std::move(compressed), false, size};
    return {std::move(content), true, size};
}

Table build_table(std::vector<SourceFile> files) {
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    Table table;
    std::map<std::string_view, std::size_t> stream_of_content;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const SourceFile& f = files[i];
        if (!f.path.starts_with("/")) throw std::invalid_argument("path without a leading /: " + f.path);
        if (i > 0 && files[i - 1].path == f.path)
            throw std::invalid_argument("path given twice: " + f.path);
        auto [it, added] = stream_of_content.try_emplace(f.content, table.streams.size());
        if (added) table.streams.push_back(stored_form(f.content));
        table.entries.push_back({f.path, it->second});
        if (f.path.starts_with("/assets/") && f.path.ends_with(".js"))
            table.script_hashes.push_back(script_hash_text(f.content));
    }
    return table;
}

std::string render_source(const Table& table) {
    std::string out =
        "// Generated by vdr_embed from the front end's build folder. Do not edit.\n"
        "#include \"platform/embedded.hpp\"\n"
        "\n"
        "namespace vdr::platform {\n"
        "namespace {\n"
        "\n";
    for (std::size_t i = 0; i < table.streams.size(); ++i) {
        out += "constexpr char stream_" + std::to_string(i) + "[] =\n    ";
        append_literal(out, table.streams[i].octets, "    ");
        out += ";\n\n";
    }
    out += "constexpr EmbeddedFile files[] = {\n";
    for (const Table::Entry& e : table.entries) {
        const std::string stream = "stream_" + std::to_string(e.stream);
        const Table::Stream& s = table.streams[e.stream];
        const char* storage = s.raw ? "Storage::raw" : "Storage::brotli";
        out += "    {" + view_expr(e.path) + ", std::string_view(" + stream + ", sizeof " + stream +
               " - 1), " + storage + ", " + std::to_string(s.size) + "},\n";
    }
    out += "};\n\n";
    if (table.script_hashes.empty()) {
        out += "constexpr std::span<const std::string_view> script_hashes{};\n\n";
    } else {
        out += "constexpr std::string_view script_hashes[] = {\n";
        for (const std::string& h : table.script_hashes) out += "    " + view_expr(h) + ",\n";
        out += "};\n\n";
    }
    out +=
        "constexpr EmbeddedTable table{files, script_hashes};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "const EmbeddedTable& embedded_table() { return table; }\n"
        "\n"
        "}  // namespace vdr::platform\n";
    return out;
}

}  // namespace vdr::embed
