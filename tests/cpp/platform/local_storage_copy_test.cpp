// The copies of the pages' local storage, on stores made as WebKit makes them: one
// SQLite table in write-ahead-log mode, whose latest items live in the log until
// a checkpoint that a closing network process never gets to.
#include "platform/gtk/local_storage_copy.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "../support/temp_env.hpp"

namespace fs = std::filesystem;
using vdr::platform::gtk::keep_local_storage_safe;
using Items = std::map<std::string, std::string>;

namespace {

constexpr const char* kStoreName = "vdr_app_0.localstorage";

struct LocalStorageCopy : ::testing::Test {
    vdr::testing::TempFolders folders;
    fs::path stores = folders.data() / "localstorage";
    fs::path copies = folders.data() / "localstorage-copy";
    fs::path store = stores / kStoreName;

    void SetUp() override { fs::create_directories(stores); }

    std::vector<std::string> start() { return keep_local_storage_safe(stores, copies); }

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
    std::optional<Items> stored() const {
        sqlite3* db = nullptr;
        std::optional<Items> items;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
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

    void remove_store() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix);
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
        remove_store();
        fs::remove_all(copies);
        save(kSaved);
        EXPECT_EQ(start(), std::vector<std::string>{});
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
        remove_store();
        fs::remove_all(copies);
        save(kSaved);
        start();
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
    // Another connection holds the store locked: it cannot be read, which says
    // nothing about what it holds.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
    exec(holder, "PRAGMA locking_mode = EXCLUSIVE");
    exec(holder, "BEGIN EXCLUSIVE");
    const auto lines = start();
    exec(holder, "COMMIT");
    sqlite3_close(holder);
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
    // Writes beyond 64 KiB fail, as on a disk that fills up during the copy.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto lines = start();
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" not copied: "), std::string::npos) << lines[0];
    EXPECT_EQ(files_in(copies), std::vector<std::string>{kStoreName});
    remove_store();
    start();
    EXPECT_EQ(stored(), kSaved);
}

}  // namespace
