/*
 * Checks an embedded table against a folder on disk: each regular file is read, requested from
 * serve_path by its escaped path, and compared by resolved path and content. The files are held in
 * a map sorted by path, which also fixes the order in which the expected script hashes are
 * gathered.
 */
#include "folder_check.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "platform/serving.hpp"

namespace vdr::test {
namespace fs = std::filesystem;

namespace {

// Computed with GLib rather than the generator's OpenSSL calls, so the two are
// checked against each other.
std::string independent_script_hash(const std::string& content) {
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(content.data()),
                      static_cast<gssize>(content.size()));
    // A SHA-256 digest is 32 bytes; size goes in as the buffer's capacity and comes back as the
    // number of bytes written.
    guint8 digest[32];
    gsize size = sizeof digest;
    g_checksum_get_digest(sum, digest, &size);
    g_checksum_free(sum);
    gchar* base64 = g_base64_encode(digest, size);
    std::string text = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return text;
}

std::string percent_encoded(const std::string& path) {
    // Slashes stay as they are, so the segments survive; a space becomes %20, and FALSE has bytes
    // beyond ASCII escaped too.
    gchar* escaped = g_uri_escape_string(path.c_str(), "/", FALSE);
    std::string out(escaped);
    g_free(escaped);
    return out;
}

}  // namespace

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a file
    // that does not open reads as empty.
    EXPECT_TRUE(in.is_open()) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_table_matches_folder(const platform::EmbeddedTable& table, const fs::path& folder) {
    std::map<std::string, std::string> files;  // ordered by path, as the hashes are
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[(fs::path("/") / entry.path().lexically_relative(folder)).generic_string()] =
                read_file(entry.path());
    ASSERT_FALSE(files.empty()) << folder;

    std::vector<std::string> expected_hashes;
    for (const auto& [path, content] : files) {
        SCOPED_TRACE(path);
        const auto served = platform::serve_path(table, percent_encoded(path));
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->resolved_path, path);
        // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of whole binary
        // files.
        EXPECT_TRUE(served->body == content) << "served " << served->body.size()
                                             << " octets, file has " << content.size();
        if (path.starts_with("/assets/") && path.ends_with(".js"))
            expected_hashes.push_back(independent_script_hash(content));
    }
    // With each file found under its own path, an equal count rules out further entries.
    EXPECT_EQ(table.files.size(), files.size());
    const std::vector<std::string> hashes(table.script_hashes.begin(), table.script_hashes.end());
    EXPECT_EQ(hashes, expected_hashes);
}

}  // namespace vdr::test
