// The copies of the pages' local storage, on stores made as WebKit makes them: one
// SQLite table in write-ahead-log mode, whose latest items live in the log until
// a checkpoint that a closing network process never gets to.
#include "platform/gtk/local_storage_copy.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "../support/temp_env.hpp"

namespace fs = std::filesystem;
using vdr::platform::gtk::keep_local_storage_safe;
using vdr::platform::gtk::LocalStorageCopies;
using Items = std::map<std::string, std::string>;

namespace {

constexpr const char* kStoreName = "vdr_app_0.localstorage";

struct LocalStorageCopy : ::testing::Test {
    vdr::testing::TempFolders folders;
    fs::path stores = folders.data() / "localstorage";
    fs::path copies = folders.data() / "localstorage-copy";
    fs::path store = stores / kStoreName;

    void SetUp() override { fs::create_directories(stores); }

    std::vector<std::string> start() { return keep_local_storage_safe(stores, copies).lines; }

    static void exec(sqlite3* db, const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }

    // Writes the items into the store (made when missing) and leaves them in its log.
    void save(const Items& items) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        exec(db, "PRAGMA journal_mode = WAL");
        exec(db, "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
                 "value BLOB NOT NULL ON CONFLICT FAIL)");
        exec(db, "DELETE FROM ItemTable");
        for (const auto& [key, value] : items) exec(db, "INSERT INTO ItemTable VALUES ('" + key + "', '" + value + "')");
        sqlite3_close(db);
        ASSERT_GT(fs::file_size(store.string() + "-wal"), 0u);
    }

    // What the store holds, as WebKit would read it; none when it cannot be read.
    std::optional<Items> stored() const { return items_in(store); }

    static std::optional<Items> items_in(const fs::path& database) {
        sqlite3* db = nullptr;
        std::optional<Items> items;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT key, value FROM ItemTable", -1, &statement, nullptr) == SQLITE_OK) {
            items.emplace();
            while (sqlite3_step(statement) == SQLITE_ROW)
                (*items)[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return items;
    }

    std::vector<std::string> files_in(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Another connection holds the store locked while `during` runs: it cannot be
    // read, which says nothing about what it holds.
    void while_locked(const std::function<void()>& during) {
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
        exec(holder, "PRAGMA locking_mode = EXCLUSIVE");
        exec(holder, "BEGIN EXCLUSIVE");
        during();
        exec(holder, "COMMIT");
        sqlite3_close(holder);
    }

    // Writes beyond `bytes` fail while `during` runs, as on a disk that is full or
    // fills up.
    static void with_file_size_limit(rlim_t bytes, const std::function<void()>& during) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
        during();
        setrlimit(RLIMIT_FSIZE, &old);
    }

    // Another process (as WebKit's network process is) changes the item and holds
    // its transaction open for `hold` before it commits; returns once the change is
    // made and not yet committed, and the process's id.
    pid_t change_in_another_process(const std::string& key, const std::string& value,
                                    std::chrono::milliseconds hold) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            sqlite3* db = nullptr;
            bool ok = sqlite3_open(store.c_str(), &db) == SQLITE_OK;
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            const std::string change = "BEGIN; INSERT INTO ItemTable VALUES ('" + key + "', '" + value + "')";
            ok = ok && sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            ok = ok && ::write(ready[1], "x", 1) == 1;
            ::usleep(static_cast<useconds_t>(hold.count() * 1000));
            ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            ::_exit(ok ? 0 : 1);
        }
        ::close(ready[1]);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        return child;
    }

    static void expect_ended_well(pid_t child) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    void remove_store() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix);
    }

    // Starts over from a store that holds the items and a start's copy of it.
    void begin_with(const Items& items) {
        remove_store();
        fs::remove_all(copies);
        save(items);
        EXPECT_EQ(start(), std::vector<std::string>{});
    }
};

const Items kSaved = {{"vdr.overlay.prefs.v1", "{\"opacity\":55}"}, {"vdr.overlay.layout.v1", "{\"activeId\":\"mine\"}"}};

TEST_F(LocalStorageCopy, AStoreLostBetweenStartsComesBackFromTheCopy) {
    struct Case {
        const char* how;
        std::function<void(LocalStorageCopy&)> lose;
    };
    const Case cases[] = {
        // What WebKit does with a store it could not read.
        {"deleted with its log files", [](LocalStorageCopy& t) { t.remove_store(); }},
        // The old log holds the emptying: it must not be played over the copy.
        {"emptied", [](LocalStorageCopy& t) { t.save({}); }},
        {"overwritten by what is no database",
         [](LocalStorageCopy& t) {
             t.remove_store();
             std::ofstream(t.store) << std::string(8192, 'x');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        begin_with(kSaved);
        c.lose(*this);
        EXPECT_EQ(start(), std::vector<std::string>{std::string("local storage ") + kStoreName + " put back from its copy"});
        EXPECT_EQ(stored(), kSaved);
        // Put back whole: nothing of the lost store is left beside it.
        EXPECT_EQ(files_in(stores), std::vector<std::string>{kStoreName});
    }
}

TEST_F(LocalStorageCopy, OnlyAStoreThatHoldsItemsReplacesTheCopy) {
    struct Case {
        const char* how;
        std::function<void(LocalStorageCopy&)> change;
        Items expected_copy;
    };
    const Items newer = {{"vdr.overlay.prefs.v1", "{\"opacity\":70}"}};
    const Case cases[] = {
        {"newer items", [&](LocalStorageCopy& t) { t.save(newer); }, newer},
        {"no items", [](LocalStorageCopy& t) { t.save({}); }, kSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        begin_with(kSaved);
        c.change(*this);
        start();
        remove_store();
        start();
        EXPECT_EQ(stored(), c.expected_copy);
    }
}

TEST_F(LocalStorageCopy, AStoreThatCannotBeReadNowIsLeftAloneAndKeepsItsCopy) {
    save(kSaved);
    start();
    save({{"vdr.overlay.prefs.v1", "{\"opacity\":70}"}});
    std::vector<std::string> lines;
    while_locked([&] { lines = start(); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(std::string("local storage ") + kStoreName + " not copied: ", 0), 0u) << lines[0];
    EXPECT_EQ(stored(), (Items{{"vdr.overlay.prefs.v1", "{\"opacity\":70}"}}));
    remove_store();
    start();
    EXPECT_EQ(stored(), kSaved);
}

TEST_F(LocalStorageCopy, ACopyThatCannotBeWrittenWholeLeavesTheOneBefore) {
    save(kSaved);
    start();
    save({{"vdr.overlay.prefs.v1", std::string(256 * 1024, 'n')}});
    // The disk fills up during the copy.
    std::vector<std::string> lines;
    with_file_size_limit(64 * 1024, [&] { lines = start(); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" not copied: "), std::string::npos) << lines[0];
    EXPECT_EQ(files_in(copies), std::vector<std::string>{kStoreName});
    remove_store();
    start();
    EXPECT_EQ(stored(), kSaved);
}

// A run copies the stores as WebKit writes them, not only at its end: an end
// that runs no exit road (kill -9) keeps what was written up to the last copy.
TEST_F(LocalStorageCopy, ARunKeepsTheCopyCurrentWhileItsStoreChanges) {
    save(kSaved);
    LocalStorageCopies run;
    EXPECT_EQ(run.start(stores, copies), std::vector<std::string>{});
    EXPECT_EQ(run.unread(), std::nullopt);
    const Items newer = {{"vdr.overlay.prefs.v1", "{\"opacity\":70}"}};
    save(newer);
    EXPECT_EQ(run.copy_if_changed(), std::vector<std::string>{});
    const Items newest = {{"vdr.overlay.prefs.v1", "{\"opacity\":80}"}};
    save(newest);
    EXPECT_EQ(run.copy_if_changed(), std::vector<std::string>{});
    // The run ends without its end's copy, and WebKit loses the store.
    remove_store();
    start();
    EXPECT_EQ(stored(), newest);
}

// Its pages started from nothing, so what they write must not replace the copy
// of the last run that read its settings; the start says why.
TEST_F(LocalStorageCopy, ARunThatCouldNotReadItsStoreAtStartLeavesTheCopyAsItIs) {
    struct Case {
        const char* how;
        std::function<void(LocalStorageCopy&, LocalStorageCopies&)> start;
    };
    const Case cases[] = {
        {"the store cannot be read",
         [](LocalStorageCopy& t, LocalStorageCopies& run) { t.while_locked([&] { run.start(t.stores, t.copies); }); }},
        {"its copy cannot be put back",
         [](LocalStorageCopy& t, LocalStorageCopies& run) {
             t.remove_store();
             with_file_size_limit(1024, [&] { run.start(t.stores, t.copies); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        begin_with(kSaved);
        LocalStorageCopies run;
        c.start(*this, run);
        ASSERT_TRUE(run.unread());
        EXPECT_FALSE(run.unread()->empty());
        save({{"vdr.overlay.prefs.v1", "{\"prefsRev\":2}"}});
        EXPECT_EQ(run.copy_if_changed(), std::vector<std::string>{});
        EXPECT_EQ(run.copy_at_end(), std::vector<std::string>{});
        remove_store();
        start();
        EXPECT_EQ(stored(), kSaved);
    }
}

// A change the pages made just before the end is still in the network process's
// open transaction: the end's copy waits for its commit, within a limit.
TEST_F(LocalStorageCopy, TheCopyAtTheEndHoldsAChangeCommittedJustAfterTheEndBegan) {
    using namespace std::chrono_literals;
    struct Case {
        const char* how;
        std::chrono::milliseconds hold, limit;
        bool copied, told;
    };
    const Case cases[] = {
        {"committed within the limit", 300ms, 3000ms, true, false},
        {"committed only after the limit", 1500ms, 200ms, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        begin_with(kSaved);
        LocalStorageCopies run;
        run.start(stores, copies);
        const pid_t writer = change_in_another_process("vdr.overlay.prefs.v1", "{\"opacity\":90}", c.hold);
        const std::vector<std::string> lines = run.copy_at_end(c.limit);
        expect_ended_well(writer);
        EXPECT_EQ(lines, c.told ? std::vector<std::string>{std::string("local storage ") + kStoreName +
                                                           ": a write still under way at the end; copied what "
                                                           "the store held"}
                                : std::vector<std::string>{});
        remove_store();
        start();
        Items expected = kSaved;
        if (c.copied) expected["vdr.overlay.prefs.v1"] = "{\"opacity\":90}";
        EXPECT_EQ(stored(), expected);
    }
}

// The copy while the run goes on is handed to another thread: nothing is copied
// where it was asked for, one copy is handed over at a time, and one that could
// not be handed over is asked for again at the next turn.
TEST_F(LocalStorageCopy, ACopyWhileTheRunGoesOnIsHandedToAnotherThread) {
    save(kSaved);
    LocalStorageCopies run;
    run.start(stores, copies);
    std::vector<std::function<void()>> handed;
    bool refuse = true;
    auto spawn = [&](std::function<void()> body) {
        if (refuse) return false;
        handed.push_back(std::move(body));
        return true;
    };
    std::vector<std::vector<std::string>> reports;
    auto report = [&](const std::vector<std::string>& lines) { reports.push_back(lines); };
    const Items newer = {{"vdr.overlay.prefs.v1", "{\"opacity\":70}"}};
    save(newer);

    run.copy_if_changed_elsewhere(spawn, report);
    refuse = false;
    run.copy_if_changed_elsewhere(spawn, report);
    run.copy_if_changed_elsewhere(spawn, report);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(items_in(copies / kStoreName), kSaved);
    std::thread(handed[0]).join();
    EXPECT_EQ(reports, std::vector<std::vector<std::string>>{{}});
    run.copy_if_changed_elsewhere(spawn, report);
    EXPECT_EQ(handed.size(), 2u);
    // What the background copy took is what a start on a lost store puts back.
    remove_store();
    start();
    EXPECT_EQ(stored(), newer);
}

}  // namespace
