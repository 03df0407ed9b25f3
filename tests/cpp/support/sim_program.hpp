#pragma once
// The simulated program for one test: fresh temporary and data folders, the
// layer started with the test's builder and context and pumped until ready, and
// at the end the layer stopped and every overlay flag and record back at its
// start value.
#include <gtest/gtest.h>

#include "lib/overlay/overlay_window.hpp"
#include "platform/sim/sim.hpp"
#include "temp_env.hpp"

namespace vdr::testing {

class SimProgramTest : public ::testing::Test {
protected:
    void start_program(platform::AppBuilder builder, platform::AppContext context) {
        sim::start(std::move(builder), std::move(context));
        ASSERT_TRUE(sim::ready().ok());
        sim::pump();
    }
    void TearDown() override {
        sim::stop();
        overlay::reset_overlay_state();
    }

    TempFolders dirs;
};

}  // namespace vdr::testing
