#pragma once
// The mini map's command bodies, as the dispatcher calls them.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_map_open(App& app, const Json& status);
Status vdr_map_close(App& app);

}  // namespace vdr::overlay
