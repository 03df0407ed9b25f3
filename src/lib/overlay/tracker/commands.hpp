#pragma once
// The tracker's and the tracked list's command bodies, as the dispatcher calls
// them with their decoded arguments.
// Every body runs on the main thread.
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

Status vdr_crafting_tracked_publish(App& app, const Json& status);
Status vdr_crafting_tracked_set(App& app, const std::string& json);
Result<Json> vdr_crafting_tracked_get();
Status vdr_crafting_tracked_persist();

}  // namespace vdr::overlay
