#pragma once
// WebKit gives up a local storage store that it cannot read: with no room left
// on the disk it cannot size the store's shared-memory file, reads nothing, and
// when the pages close it counts the store as empty and deletes its files. So a
// copy of each store is taken at start while the store is whole, and put back
// when the store comes up missing, empty or damaged.
#include <filesystem>
#include <string>
#include <vector>

namespace vdr::platform::gtk {

// Run before the web context opens the stores (WebKit's "*.localstorage" SQLite
// files) in `stores`. First puts back each copy in `copies` whose store is
// missing, holds no items or is no database; a store that cannot be read now (a
// full disk, for one) is left alone. Then copies the stores as below. Returns a
// line for each store put back and each copy that could not be taken.
std::vector<std::string> keep_local_storage_safe(const std::filesystem::path& stores,
                                                 const std::filesystem::path& copies);

// Copies each store that holds items, as far as WebKit has committed it: also
// while WebKit has it open, so at quit the copy holds what was saved in the
// session. A copy is replaced whole or not at all. Returns a line for each copy
// that could not be taken.
std::vector<std::string> copy_local_storage(const std::filesystem::path& stores, const std::filesystem::path& copies);

}  // namespace vdr::platform::gtk
