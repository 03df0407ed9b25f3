#pragma once
// WebKit gives up a local storage store that it cannot read: with no room left
// on the disk it cannot size the store's shared-memory file, reads nothing, and
// when the pages close it counts the store as empty and deletes its files. So a
// copy of each store is kept while the store is whole, and put back when the
// store comes up missing, empty or damaged.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vdr::platform::gtk {

struct LocalStorageStart {
    // A line for each store put back and each copy that could not be taken.
    std::vector<std::string> lines;
    // Why a store could not be read, or its copy not put back: WebKit then hands
    // the pages an empty store. "the disk is full" or "the disk is read-only" when
    // the store's file system says so, else the error itself. None when all is well.
    std::optional<std::string> unread;
};

// Run before the web context opens the stores (WebKit's "*.localstorage" SQLite
// files) in `stores`. First puts back each copy in `copies` whose store is
// missing, holds no items or is no database; a store that cannot be read now (a
// full disk, for one) is left alone. Then copies the stores as below.
LocalStorageStart keep_local_storage_safe(const std::filesystem::path& stores, const std::filesystem::path& copies);

// Copies each store that holds items, as far as WebKit has committed it: also
// while WebKit has it open, so at quit the copy holds what was saved in the
// session. A copy is replaced whole or not at all. Returns a line for each copy
// that could not be taken.
std::vector<std::string> copy_local_storage(const std::filesystem::path& stores, const std::filesystem::path& copies);

// The copies of one run: taken at its start, whenever the stores have changed on
// disk since the last copy (so an end that runs no exit road loses at most the
// last moments), and at its end. A run whose start could not read a store takes
// none: its pages started from nothing, and the copy of the last run that read
// its settings must stay as it is. One copy runs at a time, on any thread.
class LocalStorageCopies {
public:
    // Starts a thread that runs the body; false when none could be started.
    using Spawn = std::function<bool(std::function<void()>)>;
    using Report = std::function<void(const std::vector<std::string>&)>;

    // keep_local_storage_safe, before the web context opens the stores.
    std::vector<std::string> start(const std::filesystem::path& stores, const std::filesystem::path& copies);
    std::vector<std::string> copy_if_changed();
    // copy_if_changed on a thread of `spawn`'s, which hands its lines to `report`:
    // a copy of a large store takes long enough to be felt where it runs. Nothing
    // when the copy handed over before is still under way.
    void copy_if_changed_elsewhere(const Spawn& spawn, Report report);
    // WebKit's network process gathers the pages' changes into a transaction that
    // it commits a moment later, so the copy at the end waits, up to `limit`, for
    // the write under way in each store to be committed, and then copies what the
    // store holds.
    std::vector<std::string> copy_at_end(std::chrono::milliseconds limit = std::chrono::seconds(3));
    const std::optional<std::string>& unread() const { return unread_; }

private:
    std::mutex mutex_;  // one copy at a time
    std::atomic<bool> handed_over_{false};  // a copy_if_changed_elsewhere is under way
    std::filesystem::path stores_;
    std::filesystem::path copies_;
    bool started_ = false;
    std::optional<std::string> unread_;
    std::string copied_state_;  // the stores' files at the last copy
};

}  // namespace vdr::platform::gtk
