#pragma once
// The overlay side's command bodies, as the dispatcher calls them with their
// decoded arguments. Every body runs on the main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

using platform::App;
using platform::Json;

Status vdr_overlay_publish(App& app, const Json& status);
Status vdr_overlay_set_interactive(App& app, bool interactive);
Status vdr_overlay_set_text_input(App& app, bool active);
Status vdr_overlay_set_compact(App& app, bool compact);
Status vdr_map_open(App& app, const Json& status);
Status vdr_map_close(App& app);
Status vdr_layout_set(App& app, const Json& slots, std::optional<bool> apply, std::optional<bool> active);
Result<Json> vdr_layout_screen();
Status vdr_layout_editor_open(App& app, const Json& payload);
Status vdr_layout_editor_close(App& app);
Status vdr_crafting_open(App& app, const Json& status);
Status vdr_crafting_close(App& app);
Result<Json> vdr_crafting_nudge(App& app, std::int32_t dx, std::int32_t dy);
Result<Json> vdr_crafting_get_position(App& app);
Status vdr_crafting_place_config(bool custom, std::int32_t x, std::int32_t y);
Status vdr_crafting_tracked_publish(App& app, const Json& status);
Status vdr_afk_banner_publish(App& app, const Json& status);
Status vdr_mox_toast_publish(App& app, const Json& status);
Status vdr_verify_hud_ready(bool ready, const std::optional<std::string>& href,
                            const std::optional<std::string>& title);

// What the shell's start-up and exit steps call.
void teardown_ops_hud(App& app);
void native_hide_hud_windows();
void afk_force_off(App& app);

}  // namespace vdr::overlay
