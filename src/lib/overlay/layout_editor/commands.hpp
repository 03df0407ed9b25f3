#pragma once
// The layout editor's command bodies, as the dispatcher calls them.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// commands.cpp
Status vdr_layout_editor_open(App& app, const Json& payload);
Status vdr_layout_editor_close(App& app);

}  // namespace vdr::overlay
