#pragma once
// The layout command bodies, as the dispatcher calls them with their decoded
// arguments.
// Every body runs on the main thread.
#include <optional>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

Status vdr_layout_set(App& app, const Json& slots, std::optional<bool> apply, std::optional<bool> active);
Result<Json> vdr_layout_screen();

}  // namespace vdr::overlay
