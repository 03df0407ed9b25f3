#pragma once
// The AFK banner's command body, and the switch-off the shell's exit calls.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_afk_banner_publish(App& app, const Json& status);
void afk_force_off(App& app);

}  // namespace vdr::overlay
