#pragma once
// Compares a compiled table with the folder it was generated from.
#include <filesystem>
#include <string>

#include "platform/embedded.hpp"

namespace vdr::test {

std::string read_file(const std::filesystem::path& file);

// Every file under folder is served byte-identical under its own path (requested
// percent-encoded), the table holds no other path, and the script hashes are the
// SHA-256 texts of the folder's "/assets/" scripts in path order.
void expect_table_matches_folder(const platform::EmbeddedTable& table,
                                 const std::filesystem::path& folder);

}  // namespace vdr::test
