#pragma once
// Process start: assembling the application, its setup step and the two
// start-up switches.
#include <functional>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::shell {

// Builds and runs the application; returns the process's exit code. A test
// program of the desktop tier may first change the builder (wrap its command
// handler or its setup step) and the context (grant its own commands); the
// shipped program passes nothing.
int run_app(const std::function<void(platform::AppBuilder&, platform::AppContext&)>& adjust = nullptr);

Status setup_app(platform::App& app);

// Whether a start-up switch's value counts as on: valid UTF-8 that, trimmed of
// Unicode white space, is exactly "1".
bool switch_is_on(const std::optional<std::string>& value);

// The statuses the switches publish.
platform::Json forced_hud_status();
platform::Json forced_crafting_status();
platform::Json forced_tracker_status();

}  // namespace vdr::shell
