#pragma once
// The trading-service toast's command body, as the dispatcher calls it.
// Every body runs on the main thread; each group is headed by the file that
// holds its body.
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_mox_toast_publish(App& app, const Json& status);

}  // namespace vdr::overlay
