#pragma once
// The Ops HUD's command bodies, as the dispatcher calls them with their decoded
// arguments, and the steps the shell's start-up and exit call.
// Every body runs on the main thread; each group is headed by the file that
// holds its bodies.
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

// lifecycle.cpp
Status vdr_overlay_publish(App& app, const Json& status);
// interaction.cpp
Status vdr_overlay_set_interactive(App& app, bool interactive);
Status vdr_overlay_set_text_input(App& app, bool active);
Status vdr_overlay_set_compact(App& app, bool compact);
// ready_flag.cpp
Status vdr_verify_hud_ready(bool ready, const std::optional<std::string>& href,
                            const std::optional<std::string>& title);

// lifecycle.cpp
// At start: with `forced` the HUD ignores hides until a visible publish opens it;
// without, any HUD left from before is torn down.
void prepare_hud_at_start(App& app, bool forced);
// At exit: the HUD is no longer wanted and every window of it goes.
void close_hud_at_exit(App& app);

}  // namespace vdr::overlay
