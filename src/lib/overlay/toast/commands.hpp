#pragma once
// The trading-service toast's command body, as the dispatcher calls it.
// Every body runs on the main thread.
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

Status vdr_mox_toast_publish(App& app, const Json& status);

}  // namespace vdr::overlay
