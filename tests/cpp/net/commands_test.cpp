// The command bodies as the dispatcher calls them, pointed at a loopback server
// the way the test programs do it.
#include <filesystem>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/net/commands.hpp"
#include "lib/net/testing/test_endpoints.hpp"
#include "net_test_support.hpp"
#include "platform/sim/sim.hpp"
#include "platform/threads.hpp"
#include "recorded_debug_log.hpp"
#include "support/temp_env.hpp"

namespace vdr::net::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The endpoints are shared by the whole process, so TearDown puts the configured ones back;
// otherwise later tests would call a server that is gone. GoogleTest builds a new fixture for each
// test, which gives each one its own server with an empty queue.
class NetCommands : public ::testing::Test {
protected:
    TlsTestServer server;
    void SetUp() override {
        // The last value is the download cap, left unset here; the test of the cap installs its
        // own.
        use_test_endpoints(
            {server.host(), server.host(), server.host(), TlsTestServer::ca_file(), std::nullopt});
    }
    void TearDown() override { use_configured_endpoints(); }
};

// The server hands out its replies in the order they were queued, so the three calls must follow
// the order of the three replies. The recorded targets show the /2.0 prefix that the commands put
// before the given paths, and the log shows that of the three only the post leaves a line.
TEST_F(NetCommands, ReachTheInstalledEndpoints) {
    server.enqueue(json_reply(200, R"({"notifications":[]})"));
    server.enqueue(json_reply(200, R"({"status":"ok"})"));
    server.enqueue(reply_of(200, "INITIAL_OPEN_TIME = new Date('2026-07-28'); CYCLE_DRIFT_MS = 1; "
                                 "DESIGN_ONLINE_MIN = 2; DESIGN_OFFLINE_MIN = 3;"));

    auto read = vdr_mox_get("/user_notifications/", kKey, std::nullopt);
    auto posted = vdr_mox_post("/marketplace_negotiations_messages/", kKey, std::nullopt, "h1", "hi", 5);
    auto cycle = vdr_hangar_zorvel_config();

    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->dump(), R"({"notifications":[]})");
    ASSERT_TRUE(posted.ok()) << posted.error();
    ASSERT_TRUE(cycle.ok()) << cycle.error();
    EXPECT_EQ(cycle->dump(), R"({"initialOpenTime":"2026-07-28","cycleDriftMs":1,"designOnlineMin":2,"designOfflineMin":3})");
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    EXPECT_THAT(targets, ElementsAre("/2.0/user_notifications/",
                                     "/2.0/marketplace_negotiations_messages/", "/app.js"));
    EXPECT_THAT(take_debug_log_lines(), ElementsAre("mox_post ok"));
}

// Pumps the simulated main thread until an operation of this kind shows up.
std::vector<sim::Op> wait_for_ops(sim::OpKind kind) {
    // Workers hand their results to the main thread, whose part the test plays by pumping. After
    // 250 rounds of 20 ms, about 5 seconds, it gives up with an empty list, so the caller's size
    // check fails instead of the test hanging. The list holds all operations of the kind since the
    // start, not just new ones.
    for (int i = 0; i < 250; ++i) {
        sim::pump();
        auto ops = sim::ops_of(kind);
        if (!ops.empty()) return ops;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// A forbidden host is refused in the return value. Later failures come after the command has
// answered ok, and reach the app as a vdr-update-failed event. Only an installer that was started
// makes the app exit.
TEST_F(NetCommands, UpdateInstallReportsFailuresAndExitsAfterAStart) {
    vdr::testing::TempFolders folders;
    auto& app = sim::start();
    const std::string base = server.base_url() + "/downloads/voidreach-revuvovu/";

    EXPECT_EQ(vdr_update_install(app, "https://elsewhere.example/downloads/voidreach-revuvovu/a", "", "a")
                  .error(), "download host not allowed");

    // The given checksum does not belong to this body. The command still answers ok, because the
    // comparison has to wait for the download.
    server.enqueue(reply_of(200, "abd"));
    ASSERT_TRUE(vdr_update_install(app, base + "setup.sh",
                                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                                   "setup.sh")
                    .ok());
    auto failed = wait_for_ops(sim::OpKind::EmitAll);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].detail, R"(vdr-update-failed {"error":"checksum mismatch"})");
    EXPECT_TRUE(sim::ops_of(sim::OpKind::Exit).empty());

    // The script leaves this file behind as proof that it really ran, not merely that an exit was
    // asked for.
    const fs::path marker = folders.tmp() / "started";
    const std::string script = "#!/bin/sh\ntouch '" + marker.string() + "'\n";
    server.enqueue(reply_of(200, script));
    ASSERT_TRUE(vdr_update_install(app, base + "setup.sh", sha256_hex(script), "setup.sh").ok());
    auto exits = wait_for_ops(sim::OpKind::Exit);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].detail, "0");
    // The exit can be recorded before the script has reached its touch, so the file gets up to 5
    // seconds (100 times 50 ms) to appear.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marker));
    // Still the one event from the failed checksum; the successful run added none.
    EXPECT_EQ(sim::ops_of(sim::OpKind::EmitAll).size(), 1u);
    sim::stop();
}

// Both replies stall for 120 seconds, one for the update worker and one for the reading worker, so
// neither transfer can end by itself in time.
TEST_F(NetCommands, StoppingTheWorkersEndsTheirTransfersAndJoinsThem) {
    vdr::testing::TempFolders folders;
    sim::start();
    ScriptedReply stalled = reply_of(200, "late");
    stalled.stall = std::chrono::seconds(120);
    server.enqueue(stalled);
    server.enqueue(stalled);
    const std::string base = server.base_url() + "/downloads/voidreach-revuvovu/";
    ASSERT_TRUE(vdr_update_install(sim::app(), base + "setup.sh", std::string(64, '0'), "setup.sh").ok());
    // The worker writes this and the test reads it after the join, which orders the two without a
    // lock.
    std::optional<std::string> read_error;
    ASSERT_TRUE(platform::spawn_worker([&read_error] {
        auto read = vdr_mox_get("/user_notifications/", kKey, std::nullopt);
        read_error = read.ok() ? "answered" : read.error();
    }));
    // Both requests must have reached the server before the stop, or it might end a worker that
    // had no transfer under way.
    for (int i = 0; i < 250 && server.requests().size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(server.requests().size(), 2u);

    const auto asked = std::chrono::steady_clock::now();
    platform::stop_and_join_workers();
    const auto waited = std::chrono::steady_clock::now() - asked;

    EXPECT_LT(waited, std::chrono::seconds(60));  // the stop ended them, not the server
    EXPECT_THAT(read_error.value_or("still running"), ::testing::StartsWith("mox_net:"));
    // The failure event waits in the main thread's queue, and the join does not deliver it.
    sim::pump();
    const auto failed = sim::ops_of(sim::OpKind::EmitAll);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_THAT(failed[0].detail, ::testing::StartsWith(R"(vdr-update-failed {"error":"download failed: )"));
    EXPECT_FALSE(platform::spawn_worker([] {}));  // none starts once they are stopped
    sim::stop();
}

// Replaces the fixture's endpoints with the same hosts and a cap of 1000 bytes. The body of 5000
// bytes must fail as a download, before its checksum is compared.
TEST_F(NetCommands, UpdateDownloadsStopAtTheInstalledCap) {
    use_test_endpoints({server.host(), server.host(), server.host(), TlsTestServer::ca_file(), 1000});
    vdr::testing::TempFolders folders;
    sim::start();
    server.enqueue(reply_of(200, std::string(5000, 'x')));
    ASSERT_TRUE(vdr_update_install(sim::app(), server.base_url() + "/downloads/voidreach-revuvovu/a",
                                   std::string(64, '0'), "a")
                    .ok());
    auto failed = wait_for_ops(sim::OpKind::EmitAll);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].detail,
              R"(vdr-update-failed {"error":"download failed: reply body is larger than 1000 bytes"})");
    sim::stop();
}

}  // namespace
}  // namespace vdr::net::test
