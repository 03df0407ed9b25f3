#pragma once
// The recipe window's command bodies, as the dispatcher calls them with their
// decoded arguments.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include <cstdint>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_crafting_open(App& app, const Json& status);
Status vdr_crafting_close(App& app);
// nudge.cpp
Result<Json> vdr_crafting_nudge(App& app, std::int32_t dx, std::int32_t dy);
Result<Json> vdr_crafting_get_position(App& app);
// placement.cpp
Status vdr_crafting_place_config(bool custom, std::int32_t x, std::int32_t y);

}  // namespace vdr::overlay
