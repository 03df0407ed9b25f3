#pragma once
// The start the shell's tests share: the simulated layer with the program's
// generated context, a command handler in front of the dispatcher, private folders.
#include <gtest/gtest.h>

#include <utility>

#include "../support/temp_env.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "platform/sim/sim.hpp"

namespace vdr::testing {

class ProgramOnSim : public ::testing::Test {
protected:
    // Starts the simulation and lets it reach ready.
    static void start(platform::CommandHandler handler,
                      platform::AppContext context = shell::build_generated_context()) {
        platform::AppBuilder b;
        b.command_handler = std::move(handler);
        sim::start(std::move(b), std::move(context));
        ASSERT_TRUE(sim::ready().ok());
        sim::pump();
    }
    void TearDown() override { sim::stop(); }

    TempFolders dirs;
};

}  // namespace vdr::testing
