/*
 * Drives the update check, the download and the installer start against a loopback HTTPS server, a
 * fresh temporary folder and recording hooks. A request is checked for address, file name and
 * digest; the download follows redirects within the download folder, is held to a size cap and is
 * compared with the digest before the installer is started and the exit requested. Most tests call
 * the install step directly on their own thread, so the recorded results can be read once it
 * returns. Replies are queued before the request that takes them, in the order the requests will
 * come.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/net/process_start.hpp"
#include "lib/net/update_install.hpp"
#include "net_test_support.hpp"
#include "platform/worker_set.hpp"

namespace vdr::net::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// SHA-256 of the three bytes "abc" in lower case, so a reply body of "abc" passes the digest check
// and "abd" does not.
const std::string kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Owns a new folder for its own lifetime and deletes it with everything the test left inside.
// Don't copy it: the first copy to go would delete the folder under the other.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // A writable array, because mkdtemp puts the chosen name over the X's in place.
        char t[] = "/tmp/vdr-net-update-test-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempFolder() { fs::remove_all(path); }
    // Every file below the folder, folders left out.
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(path)) {
            if (e.is_regular_file()) out.push_back(e.path());
        }
        return out;
    }
    // Counts folders too, unlike files(): a download that removes its file but leaves its own
    // folder behind fails this check.
    bool empty() const { return fs::is_empty(path); }
};

// Gives an empty string when the file can't be opened, the same as for an empty file.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at a symbolic link itself, not its target. The mask drops the file type and keeps the
// permission, set-id and sticky bits, so a private executable gives exactly 0700.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Stands in for the running program: the hooks note what they were asked and start or end nothing.
// They hold a pointer to this object, which must outlive them.
struct FakeWorld {
    std::vector<fs::path> started;
    int exits = 0;
    std::vector<std::string> failures;
    UpdateHooks hooks() {
        return UpdateHooks{
            [this](const fs::path& p) {
                started.push_back(p);
                // Success here lets the install go on to its exit request without any program
                // being run.
                return ok_status();
            },
            [this] { ++exits; },
            [this](const std::string& e) { failures.push_back(e); },
        };
    }
};

struct CheckCase {
    std::string url;
    std::string sha256;
    std::string file_name;
    std::string expected;  // the failure text, or "ok"
};

TEST(UpdateCheck, AcceptsOnlyTheDownloadFolderAGoodNameAndADigest) {
    const std::string good = "https://dl.example/downloads/voidreach-revuvovu/setup.exe";
    const std::string digest = kAbcDigest;
    // The rows also fix the order of the checks: with all three parts bad the address is reported,
    // with a bad name and digest the name. ".." is refused anywhere in the address, query
    // included, also with either dot written as %2e, yet a single %2e passes. The bad digests are
    // 63 digits, 65 digits, and 64 characters with a "g". The literal with \x01 is split because
    // "b" would otherwise be read as part of the escape.
    const CheckCase cases[] = {
        {good, digest, "setup.exe", "ok"},
        {"HTTPS://DL.EXAMPLE/DOWNLOADS/VOIDREACH-REVUVOVU/SETUP.EXE", digest, "a", "ok"},
        {" https://www.dl.example/downloads/voidreach-revuvovu/x?y=1 \n", digest, "a", "ok"},
        {"http://dl.example/downloads/voidreach-revuvovu/setup.exe", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu", digest, "a", "download host not allowed"},
        {"https://dl.example.attacker.test/downloads/voidreach-revuvovu/a", digest, "a", "download host not allowed"},
        {"https://dl.examplex/downloads/voidreach-revuvovu/a", digest, "a", "download host not allowed"},
        {"https://user@dl.example/downloads/voidreach-revuvovu/a", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/../other/a", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/a...exe", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/a?x=..", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/%2e%2e/other/a", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/%2E%2E/other/a", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/.%2e/a", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/a?x=%2e.", digest, "a", "download host not allowed"},
        {"https://dl.example/downloads/voidreach-revuvovu/a%2eexe", digest, "a", "ok"},
        {"", digest, "a", "download host not allowed"},
        {"ftp://dl.example/x", "nope", "a/b", "download host not allowed"},
        {good, digest, "", "bad file name"},
        {good, digest, "   ", "bad file name"},
        {good, digest, "a/b", "bad file name"},
        {good, digest, "a\\b", "bad file name"},
        {good, digest, "a..b", "bad file name"},
        {good, digest, "a\x01" "b", "bad file name"},
        {good, digest, "a\tb", "bad file name"},
        {good, "nope", "..", "bad file name"},
        {good, digest.substr(1), "a", "bad checksum"},
        {good, digest + "0", "a", "bad checksum"},
        {good, digest.substr(1) + "g", "a", "bad checksum"},
    };
    for (const auto& c : cases) {
        auto job = check_update_request(c.url, c.sha256, c.file_name, "dl.example");
        EXPECT_EQ(job.ok() ? "ok" : job.error(), c.expected) << c.url << " | " << c.file_name;
    }
}

TEST(UpdateCheck, KeepsTheTrimmedAddressAsWrittenAndFoldsTheDigest) {
    auto job = check_update_request(" HTTPS://DL.EXAMPLE/DOWNLOADS/VOIDREACH-REVUVOVU/Setup.EXE ",
                                    "  BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD ",
                                    "  Setup 1.exe\t", "dl.example");
    ASSERT_TRUE(job.ok()) << job.error();
    // Only the blanks around it go: upper case is accepted when comparing, but a server may tell
    // paths apart by case.
    EXPECT_EQ(job->url, "HTTPS://DL.EXAMPLE/DOWNLOADS/VOIDREACH-REVUVOVU/Setup.EXE");
    EXPECT_EQ(job->sha256, kAbcDigest);
    EXPECT_EQ(job->file_name, "Setup 1.exe");
}

// Each test gets its own server, folder and hooks, so queues and counts start empty.
class UpdateInstall : public ::testing::Test {
protected:
    TlsTestServer server;
    TempFolder temp;
    FakeWorld world;

    // The allowed host includes the port, so a second test server on the same address still counts
    // as another host.
    DownloadSource source(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        return DownloadSource{server.host(), TlsTestServer::ca_file(), timeout};
    }
    std::string url(const std::string& file) const {
        return server.base_url() + "/downloads/voidreach-revuvovu/" + file;
    }
    // Goes past check_update_request, so address and digest reach the install exactly as the test
    // wrote them.
    Status install(const std::string& address, const std::string& digest,
                   const DownloadSource& from) {
        UpdateInstallJob job{"setup.exe", address, digest};
        return install_update(job, from, temp.path, world.hooks());
    }
    Status install(const std::string& address, const std::string& digest) {
        return install(address, digest, source());
    }
};

TEST_F(UpdateInstall, AVerifiedDownloadIsMadeExecutableStartedAndTheExitRequested) {
    server.enqueue(reply_of(200, "abc"));
    // The scheme and folder must match regardless of case, while the request must keep the case as
    // written.
    const std::string upper = "HTTPS://" + server.host() + "/DOWNLOADS/VOIDREACH-REVUVOVU/SETUP.EXE";

    auto done = install(upper, kAbcDigest);

    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(server.requests().at(0).target, "/DOWNLOADS/VOIDREACH-REVUVOVU/SETUP.EXE");
    ASSERT_EQ(world.started.size(), 1u);
    const fs::path installer = world.started[0];
    EXPECT_EQ(installer.filename(), "vdr-update-setup.exe");
    EXPECT_EQ(installer.parent_path().parent_path(), temp.path);  // a folder of its own
    EXPECT_EQ(mode_of(installer.parent_path()), 0700u);
    EXPECT_EQ(mode_of(installer), 0700u);
    EXPECT_EQ(read_all(installer), "abc");
    EXPECT_EQ(world.exits, 1);
}

TEST_F(UpdateInstall, AWrongDigestDeletesTheDownload) {
    server.enqueue(reply_of(200, "abd"));
    auto done = install(url("setup.exe"), kAbcDigest);
    EXPECT_EQ(done.error(), "checksum mismatch");
    // The folder made for the download has to go as well, not just the file.
    EXPECT_TRUE(temp.empty());
    EXPECT_THAT(world.started, IsEmpty());
    EXPECT_EQ(world.exits, 0);
}

TEST_F(UpdateInstall, ARefusedRequestWritesNothing) {
    server.enqueue(reply_of(404, "not here"));
    auto done = install(url("setup.exe"), kAbcDigest);
    EXPECT_EQ(done.error(), "download failed: HTTP status 404");
    EXPECT_TRUE(temp.empty());
    EXPECT_THAT(world.started, IsEmpty());
}

TEST_F(UpdateInstall, FollowsRedirectsOnlyWithinTheDownloadFolder) {
    server.enqueue(reply_of(302, "", {{"Location", "/downloads/voidreach-revuvovu/real.exe"}}));
    server.enqueue(reply_of(200, "abc"));
    ASSERT_TRUE(install(url("setup.exe"), kAbcDigest).ok());
    EXPECT_EQ(server.requests().at(1).target, "/downloads/voidreach-revuvovu/real.exe");

    TlsTestServer elsewhere;
    // In turn: another port, plain HTTP, another folder, and a way out of the folder by "..",
    // plain and encoded.
    const std::string refused[] = {
        elsewhere.base_url() + "/downloads/voidreach-revuvovu/setup.exe",
        "http://" + server.host() + "/downloads/voidreach-revuvovu/setup.exe",
        "/downloads/other/setup.exe",
        "/downloads/voidreach-revuvovu/../x",
        "/downloads/voidreach-revuvovu/%2e%2e/x",
    };
    for (const auto& location : refused) {
        server.enqueue(reply_of(301, "", {{"Location", location}}));
        auto done = install(url("setup.exe"), kAbcDigest);
        EXPECT_EQ(done.error(), "download failed: redirect to an address that is not allowed")
            << location;
    }
    // The refusal comes before any request is sent to the new address, not after its answer.
    EXPECT_THAT(elsewhere.requests(), IsEmpty());
    // Still the one start from the allowed redirect above.
    EXPECT_EQ(world.started.size(), 1u);
}

TEST_F(UpdateInstall, StopsAfterFiveRedirects) {
    for (int i = 0; i < 6; ++i) {
        server.enqueue(reply_of(302, "", {{"Location", "/downloads/voidreach-revuvovu/hop" + std::to_string(i)}}));
    }
    auto done = install(url("setup.exe"), kAbcDigest);
    EXPECT_EQ(done.error(), "download failed: too many redirects");
    // The first request plus five followed redirects, hop0 to hop4; the sixth answer, pointing to
    // hop5, is not followed.
    EXPECT_EQ(server.requests().size(), 6u);
    EXPECT_TRUE(temp.empty());
}

TEST_F(UpdateInstall, ABrokenOffDownloadLeavesNoFile) {
    auto lost = reply_of(200, "abcdefgh");
    // The reply announces 8 bytes and the connection closes after 4, so the client can tell that
    // the body is incomplete.
    lost.cut_after = 4;
    auto slow = lost;
    // With cut_after set, the wait comes after the 4 bytes. It must be well over the 2 seconds the
    // second install allows, so that the timeout ends it and not the closing connection.
    slow.stall = std::chrono::seconds(60);
    server.enqueue(lost);
    server.enqueue(slow);

    auto lost_midway = install(url("setup.exe"), kAbcDigest);
    auto timed_out = install(url("setup.exe"), kAbcDigest, source(std::chrono::seconds(2)));

    EXPECT_THAT(lost_midway.error(), StartsWith("download failed: "));
    EXPECT_THAT(lost_midway.error(), HasSubstr("transfer closed"));
    EXPECT_THAT(timed_out.error(), StartsWith("download failed: "));
    EXPECT_THAT(timed_out.error(), HasSubstr("timed out"));
    EXPECT_TRUE(temp.empty());
    EXPECT_THAT(world.started, IsEmpty());
}

// The program's quit stops the workers and waits for them.
TEST_F(UpdateInstall, AStoppedDownloadLeavesNoFile) {
    auto slow = reply_of(200, "abcdefgh");
    slow.cut_after = 4;
    // Both this stall and the 240 second timeout outlast the test, so only the stop can end the
    // download.
    slow.stall = std::chrono::seconds(120);
    server.enqueue(slow);
    platform::WorkerSet workers;
    // Stays empty until the download returns, which tells a worker that never finished from one
    // that failed.
    std::optional<Result<fs::path>> downloaded;
    ASSERT_TRUE(workers.start([&] {
        downloaded = download_to_file(url("setup.exe"), temp.path, "setup.exe", source(std::chrono::seconds(240)));
    }));
    // Exactly the 4 bytes before the stall are on disk: the stop then hits a download in mid-body
    // rather than one still connecting.
    const auto partial_written = [this] {
        const auto files = temp.files();
        return files.size() == 1 && fs::file_size(files[0]) == 4;
    };
    // Waits up to 10 seconds, 500 times 20 ms.
    for (int i = 0; i < 500 && !partial_written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(partial_written());

    workers.stop_and_join();

    // Read only after the join, as the worker writes it without a lock.
    ASSERT_TRUE(downloaded.has_value());
    EXPECT_THAT(downloaded->ok() ? "downloaded" : downloaded->error(), StartsWith("download failed: "));
    EXPECT_TRUE(temp.empty());
}

struct CapCase {
    std::size_t body_bytes;
    bool announced;  // with a Content-Length; else the body ends with the connection
    bool fits;
};

// The cap is inclusive: 100000 bytes pass and 100001 do not, whether the size is announced or only
// found while reading.
TEST_F(UpdateInstall, StopsADownloadLargerThanTheCap) {
    constexpr std::size_t kCap = 100'000;
    const CapCase cases[] = {
        {kCap, true, true},
        {kCap, false, true},
        {kCap + 1, true, false},   // refused before any byte is written
        {4 * kCap, false, false},  // stopped once it grows past the cap
    };
    DownloadSource capped = source();
    capped.max_bytes = kCap;
    for (const auto& c : cases) {
        // A folder for each case, because a download that fits leaves its file behind.
        TempFolder folder;
        auto reply = reply_of(200, std::string(c.body_bytes, 'x'));
        reply.close_delimited = !c.announced;
        server.enqueue(reply);
        auto path = download_to_file(url("setup.exe"), folder.path, "setup.exe", capped);
        if (c.fits) {
            ASSERT_TRUE(path.ok()) << c.body_bytes << ": " << path.error();
            EXPECT_EQ(fs::file_size(path.value()), c.body_bytes);
            continue;
        }
        EXPECT_EQ(path.ok() ? "ok" : path.error(),
                  "download failed: reply body is larger than 100000 bytes") << c.body_bytes;
        EXPECT_TRUE(folder.empty()) << c.body_bytes;
    }
}

TEST_F(UpdateInstall, StartsTheRealInstallerAsItsOwnProgram) {
    // The script writes to "started.new" and renames it, so once the marker exists its line is
    // complete. Field 6 of the stat file is the session id; counting by spaces works because the
    // script's file name has none.
    const fs::path marker = temp.path / "started";
    // The argument count, the session id, the process id, and the ignored and
    // blocked signal sets in hexadecimal.
    const std::string script =
        "#!/bin/sh\necho \"$# $(cut -d' ' -f6 /proc/$$/stat) $$ "
        "$(awk '/^SigIgn:/ {i = $2} /^SigBlk:/ {b = $2} END {print i, b}' /proc/$$/status)\" > '" +
        marker.string() + ".new' && mv '" + marker.string() + ".new' '" + marker.string() + "'\n";
    server.enqueue(reply_of(200, script));
    UpdateHooks hooks = world.hooks();
    // Replaces only the recording start hook; exits are still counted in world.
    hooks.start_installer = start_detached_process;
    // This process ignores SIGPIPE (for its TLS writes); the starting thread blocks
    // one more signal: neither may reach the installer.
    struct sigaction pipe_action {};
    sigaction(SIGPIPE, nullptr, &pipe_action);
    // A precondition: unless SIGPIPE is ignored here, the check on the installer's ignored set
    // would prove nothing.
    ASSERT_EQ(pipe_action.sa_handler, SIG_IGN);
    sigset_t usr2, before;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    // Blocks the signal for this thread only, the one that starts the installer; a child would
    // inherit the mask unless it is reset.
    pthread_sigmask(SIG_BLOCK, &usr2, &before);

    auto done = install_update(UpdateInstallJob{"setup.sh", url("setup.sh"), sha256_hex(script)},
                               source(), temp.path, hooks);
    // Put back before the first assertion, so a failure can't leave the signal blocked for later
    // tests.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    ASSERT_TRUE(done.ok()) << done.error();
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::istringstream seen(read_all(marker));
    // Values that can't pass by accident: if the marker never appears nothing is read, the count
    // stays -1 and the two ids differ.
    int arguments = -1;
    long session = 0, pid = -1;
    std::string ignored, blocked;
    seen >> arguments >> session >> pid >> ignored >> blocked;
    EXPECT_EQ(arguments, 0);
    EXPECT_EQ(session, pid);  // a session of its own
    ASSERT_FALSE(ignored.empty());
    // Signal n is bit n-1 of the mask: SIGPIPE is 13 on Linux, so this tests bit 12, hexadecimal
    // 1000.
    EXPECT_EQ((std::stoull(ignored, nullptr, 16) >> (SIGPIPE - 1)) & 1, 0u) << ignored;
    EXPECT_EQ(std::stoull(blocked, nullptr, 16), 0u) << blocked;
    EXPECT_EQ(world.exits, 1);
}

TEST_F(UpdateInstall, AnEmptyInstallerFailsToStartWithTheSystemsText) {
    server.enqueue(reply_of(200, ""));
    UpdateHooks hooks = world.hooks();
    hooks.start_installer = start_detached_process;

    // The digest of an empty body matches, so the install gets as far as the start, where the
    // system finds no program format in the file.
    auto done = install_update(UpdateInstallJob{"setup.exe", url("setup.exe"), sha256_hex("")},
                               source(), temp.path, hooks);

    EXPECT_EQ(done.error(), "Exec format error (os error 8)");
    EXPECT_EQ(temp.files().size(), 1u);  // the file stays
    // With no installer running, the program must not be asked to quit.
    EXPECT_EQ(world.exits, 0);
}

TEST_F(UpdateInstall, RunsOneUpdateAtATime) {
    std::vector<std::function<void()>> threads;
    // Claims that the thread started but only keeps its body, so an update counts as running until
    // the test calls that body.
    ThreadStarter starter = [&threads](std::function<void()> body) {
        threads.push_back(std::move(body));
        return true;
    };
    server.enqueue(reply_of(404, ""));
    server.enqueue(reply_of(404, ""));
    auto start = [&](const std::string& digest) {
        return start_update_install(url("a"), digest, "a", source(), temp.path, world.hooks(), starter);
    };

    EXPECT_TRUE(start(kAbcDigest).ok());
    EXPECT_EQ(start(kAbcDigest).error(), "update already running");
    // The request is checked before the running update is, so a bad digest is named even while one
    // is under way.
    EXPECT_EQ(start("bad").error(), "bad checksum");
    // Neither refused call asked for a thread.
    ASSERT_EQ(threads.size(), 1u);
    threads[0]();  // the download fails: reported once, and the way is free again
    EXPECT_THAT(world.failures, ::testing::ElementsAre("download failed: HTTP status 404"));
    EXPECT_TRUE(start(kAbcDigest).ok());
    ASSERT_EQ(threads.size(), 2u);
    // Runs the second update to its end too, so that none is still marked as running when the test
    // is over.
    threads[1]();
}

}  // namespace
}  // namespace vdr::net::test
