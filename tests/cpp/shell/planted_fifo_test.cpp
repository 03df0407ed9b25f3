// A FIFO planted at the path of a file that the program writes in the shared
// temporary folder: the write gives up at once and puts nothing into the FIFO,
// whether or not someone holds it open for reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "../support/temp_env.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "platform/debug_log.hpp"
#include "platform/sim/sim.hpp"

namespace {

class PlantedFifo : public ::testing::Test {
protected:
    void SetUp() override { vdr::sim::start(); }
    void TearDown() override { vdr::sim::stop(); }
    vdr::testing::TempFolders dirs;
};

struct Writer {
    const char* file;
    // Runs the write; true when its outcome is the one its caller is owed.
    std::function<bool()> write;
};

TEST_F(PlantedFifo, TheWriteReturnsAtOnceAndLeavesTheFifoEmpty) {
    const Writer writers[] = {
        {"vdr-overlay-debug.log", [] { vdr::platform::append_debug_log("into the fifo?"); return true; }},
        // A failed write of the flag is the command's failure.
        {"vdr-ops-hud-ready.flag", [] { return !vdr::overlay::vdr_verify_hud_ready(true, "vdr://app/ops-hud.html",
                                                                                    "Ops HUD").ok(); }},
    };
    for (const Writer& writer : writers) {
        for (bool with_reader : {false, true}) {
            SCOPED_TRACE(std::string(writer.file) + (with_reader ? " with a reader" : " without a reader"));
            const auto fifo = dirs.tmp() / writer.file;
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            int reader = with_reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            auto done = std::async(std::launch::async, writer.write);
            const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            EXPECT_TRUE(returned) << "the write blocked on the FIFO";
            // A blocked writer is let go, so the test ends either way.
            if (reader < 0) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            EXPECT_TRUE(done.get());
            char byte = 0;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the FIFO";
            ::close(reader);
            struct stat info {};
            ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
            std::filesystem::remove(fifo);
        }
    }
}

}  // namespace
