#pragma once
// The application context built from the compiled-in configuration.
#include "platform/app.hpp"

namespace vdr::shell {

// Throws when a configuration document does not parse or lacks a field; the
// caller runs it on the context thread and turns a throw into exit code 101.
platform::AppContext build_generated_context();

}  // namespace vdr::shell
