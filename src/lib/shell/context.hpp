#pragma once
// The application context built from the compiled-in configuration.
#include "platform/app.hpp"

namespace vdr::shell {

// Throws when a configuration document does not parse or lacks a field; the
// caller runs it on the context thread and turns a throw into exit code 101.
platform::AppContext build_generated_context();

// Each window's commands as the capability grants them, for local pages only (a
// capability that is not local grants nothing). Throws when the capability names a
// command that the program's permission does not define.
platform::WindowGrants window_grants(const platform::Json& capability, const platform::Json& permission);

}  // namespace vdr::shell
