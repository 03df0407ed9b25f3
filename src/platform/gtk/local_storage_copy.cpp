#include "platform/gtk/local_storage_copy.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>
#include <functional>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/files.hpp"

namespace vdr::platform::gtk {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStoreSuffix = ".localstorage";
// Far above the 5 MiB WebKit lets one origin store: a larger copy is not ours.
constexpr std::uintmax_t kMaxCopyBytes = std::uintmax_t{64} << 20;

// WebKit's network process holds a store locked for a moment when it closes it
// (the last connection folds the log into the store), as it does once the pages
// have gone at the end of a run.
constexpr int kBusyWaitMs = 2000;

struct Database {
    sqlite3* handle = nullptr;
    int code = SQLITE_OK;  // of the open

    Database(const fs::path& path, int flags) {
        code = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
        if (code == SQLITE_OK) sqlite3_busy_timeout(handle, kBusyWaitMs);
    }
    ~Database() { sqlite3_close(handle); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    std::string error() const { return handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code); }
};

enum class Contents { Missing, Empty, Items, Damaged, Unreadable };

struct Reading {
    Contents contents = Contents::Unreadable;
    long long items = 0;
    std::string error;
};

// The first column of the statement's one row, or SQLite's result code.
int single_number(sqlite3* db, const char* sql, long long& number) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            number = sqlite3_column_int64(statement, 0);
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return code;
}

// How many items the open database holds in WebKit's table, read through its
// write-ahead log.
Reading count_items(Database& db) {
    if (db.code != SQLITE_OK) return {Contents::Unreadable, 0, db.error()};
    long long tables = 0;
    Reading r;
    int code = single_number(db.handle, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ItemTable'",
                             tables);
    if (code == SQLITE_OK && tables > 0) code = single_number(db.handle, "SELECT count(*) FROM ItemTable", r.items);
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) return {Contents::Damaged, 0, db.error()};
    if (code != SQLITE_OK) return {Contents::Unreadable, 0, db.error()};
    r.contents = r.items > 0 ? Contents::Items : Contents::Empty;
    return r;
}

Reading read_store(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return {Contents::Missing, 0, {}};
    Database db(path, SQLITE_OPEN_READONLY);
    return count_items(db);
}

Status sync_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    Status s = ::fsync(fd) == 0 ? ok_status() : fail(os_error_text(errno));
    ::close(fd);
    return s;
}

// Writes the store's items into `temp` through SQLite's backup, which reads the
// store as a reader sees it, its write-ahead log included; the result is one
// self-contained file, checked before it is used.
Status back_up(const fs::path& store, const fs::path& temp, long long items) {
    Database source(store, SQLITE_OPEN_READONLY);
    Database target(temp, SQLITE_OPEN_READWRITE);
    if (source.code != SQLITE_OK) return fail(source.error());
    if (target.code != SQLITE_OK) return fail(target.error());
    sqlite3_backup* backup = sqlite3_backup_init(target.handle, "main", source.handle, "main");
    if (!backup) return fail(target.error());
    const int step = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || step != SQLITE_DONE) return fail(target.error());
    // A copy in rollback mode is read later without leaving log files beside it;
    // WebKit turns a store put back into its own mode again.
    if (sqlite3_exec(target.handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(target.error());
    long long whole = 0;
    if (single_number(target.handle, "SELECT quick_check = 'ok' FROM pragma_quick_check", whole) != SQLITE_OK ||
        whole != 1)
        return fail("the copy does not read back whole");
    if (count_items(target).items != items) return fail("the copy does not hold the store's items");
    return ok_status();
}

// SQLite's journal and log files beside a database: a store put back must not
// have the old store's played over it, and a copy given up leaves none behind.
Status remove_logs(const fs::path& database) {
    for (const char* log : {"-journal", "-wal", "-shm"}) {
        Status removed = remove_file(database.string() + log);
        if (!removed) return removed;
    }
    return ok_status();
}

Status take_copy(const fs::path& store, const fs::path& copy, long long items) {
    std::error_code ec;
    fs::create_directories(copy.parent_path(), ec);
    if (ec) return fail(os_error_text(ec.value()));
    remove_orphaned_replacements(copy);
    std::string temp = copy.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(os_error_text(errno));
    ::close(fd);
    Status s = back_up(store, temp, items);
    if (s.ok()) s = sync_file(temp);
    if (s.ok() && ::rename(temp.c_str(), copy.c_str()) != 0) s = fail(os_error_text(errno));
    if (!s.ok()) {
        (void)remove_logs(temp);
        (void)remove_file(temp);
    }
    return s;
}

Status put_back(const fs::path& copy, const fs::path& store) {
    std::error_code ec;
    const auto size = fs::file_size(copy, ec);
    if (ec) return fail(os_error_text(ec.value()));
    if (size > kMaxCopyBytes) return fail("the copy is larger than any store");
    std::ifstream in(copy, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail("the copy cannot be read");
    Status removed = remove_logs(store);
    if (!removed) return removed;
    return replace_file_atomically(store, bytes);
}

bool is_store_name(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > kStoreSuffix.size() && name.ends_with(kStoreSuffix);
}

std::vector<fs::path> stores_in(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() == fs::file_type::regular && is_store_name(it->path()))
            found.push_back(it->path());
    }
    return found;
}

// Copies each store that holds items; hands on the error of each store that
// cannot be read.
std::vector<std::string> copy_stores(const fs::path& stores, const fs::path& copies,
                                     const std::function<void(const std::string&)>& unreadable) {
    std::vector<std::string> lines;
    for (const fs::path& store : stores_in(stores)) {
        const Reading r = read_store(store);
        if (r.contents == Contents::Unreadable) unreadable(r.error);
        Status s = r.contents == Contents::Unreadable ? fail(r.error)
                   : r.contents == Contents::Items   ? take_copy(store, copies / store.filename(), r.items)
                                                     : ok_status();
        if (!s) lines.push_back("local storage " + store.filename().string() + " not copied: " + s.error());
    }
    return lines;
}

// What keeps a store from being read or put back, in the user's words where the
// file system tells (its nearest existing folder): SQLite's own error names only
// a failed step, "disk I/O error" on a full disk.
std::string why_unreadable(fs::path folder, const std::string& error) {
    std::error_code ec;
    while (!folder.empty() && !fs::is_directory(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        if (disk.f_flag & ST_RDONLY) return "the disk is read-only";
        if (disk.f_bavail == 0) return "the disk is full";
    }
    return error;
}

// What the stores' files look like on disk: a store that WebKit has written to
// since looks different, in its write-ahead log or in the store itself.
std::string local_storage_state(const fs::path& stores) {
    std::string state;
    for (const fs::path& store : stores_in(stores)) {
        for (const std::string& file : {store.string(), store.string() + "-wal"}) {
            struct stat st {};
            if (::stat(file.c_str(), &st) != 0) continue;
            state += file + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
                     std::to_string(st.st_mtim.tv_nsec) + '\n';
        }
    }
    return state;
}

// A writer of a store in write-ahead-log mode holds one byte of its "-shm" file
// locked from its first change until it commits (SQLite's WAL_WRITE_LOCK, at the
// offset SQLite's WAL file format gives it). Asking who holds it takes no lock, so
// a writer is never kept waiting; only another process's lock is seen, and the
// caller has no SQLite connection of its own open on the store meanwhile, whose
// locks the closing of this descriptor would drop.
constexpr off_t kWalWriteLockByte = 120;

bool write_under_way(const fs::path& store) {
    int fd = ::open((store.string() + "-shm").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWalWriteLockByte;
    lock.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Waits until no store has a write under way, or the limit has passed; a line
// for each store still being written then.
std::vector<std::string> wait_for_commits(const fs::path& stores, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> lines;
    for (const fs::path& store : stores_in(stores)) {
        bool writing = write_under_way(store);
        while (writing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            writing = write_under_way(store);
        }
        if (writing)
            lines.push_back("local storage " + store.filename().string() +
                            ": a write still under way at the end; copied what the store held");
    }
    return lines;
}

}  // namespace

LocalStorageStart keep_local_storage_safe(const fs::path& stores, const fs::path& copies) {
    LocalStorageStart start;
    auto unread = [&](const std::string& error) {
        if (!start.unread) start.unread = why_unreadable(stores, error);
    };
    for (const fs::path& copy : stores_in(copies)) {
        const fs::path store = stores / copy.filename();
        const Contents now = read_store(store).contents;
        if (now != Contents::Missing && now != Contents::Empty && now != Contents::Damaged) continue;
        const std::string name = copy.filename().string();
        if (read_store(copy).contents != Contents::Items) {
            start.lines.push_back("local storage " + name + " lost, and its copy holds nothing");
            continue;
        }
        Status s = put_back(copy, store);
        start.lines.push_back("local storage " + name + (s ? " put back from its copy" : " not put back: " + s.error()));
        if (!s) unread(s.error());
    }
    for (std::string& line : copy_stores(stores, copies, unread)) start.lines.push_back(std::move(line));
    return start;
}

std::vector<std::string> copy_local_storage(const fs::path& stores, const fs::path& copies) {
    return copy_stores(stores, copies, [](const std::string&) {});
}

std::vector<std::string> LocalStorageCopies::start(const fs::path& stores, const fs::path& copies) {
    std::lock_guard lock(mutex_);
    stores_ = stores;
    copies_ = copies;
    started_ = true;
    LocalStorageStart start = keep_local_storage_safe(stores, copies);
    unread_ = std::move(start.unread);
    copied_state_ = local_storage_state(stores);
    return std::move(start.lines);
}

std::vector<std::string> LocalStorageCopies::copy_if_changed() {
    std::lock_guard lock(mutex_);
    if (!started_ || unread_) return {};
    // Taken before the copy: a write that lands during it is copied next time.
    std::string state = local_storage_state(stores_);
    if (state == copied_state_) return {};
    copied_state_ = std::move(state);
    return copy_local_storage(stores_, copies_);
}

void LocalStorageCopies::copy_if_changed_elsewhere(const Spawn& spawn, Report report) {
    if (handed_over_.exchange(true)) return;
    const bool started = spawn([this, report = std::move(report)] {
        report(copy_if_changed());
        handed_over_ = false;
    });
    if (!started) handed_over_ = false;
}

std::vector<std::string> LocalStorageCopies::copy_at_end(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    if (!started_ || unread_) return {};
    std::vector<std::string> lines = wait_for_commits(stores_, limit);
    for (std::string& line : copy_local_storage(stores_, copies_)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace vdr::platform::gtk
