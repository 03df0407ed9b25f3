#pragma once
// The tracker's and the tracked list's command bodies, as the dispatcher calls
// them with their decoded arguments.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_crafting_tracked_publish(App& app, const Json& status);
// tracked_cards.cpp
Status vdr_crafting_tracked_set(App& app, const std::string& json);
Result<Json> vdr_crafting_tracked_get();
Status vdr_crafting_tracked_persist();

}  // namespace vdr::overlay
