// Overlay bodies whose windows are not built yet answer a clear failure, so a
// page sees why nothing opened instead of a silent success.
#include "lib/overlay/commands.hpp"

namespace vdr::overlay {

namespace {
Failure not_available(const char* what) { return fail(std::string(what) + " is not available yet"); }
}  // namespace

Status vdr_map_open(App&, const Json&) { return not_available("the mini map"); }
Status vdr_map_close(App&) { return not_available("the mini map"); }
Status vdr_layout_set(App&, const Json&, std::optional<bool>, std::optional<bool>) {
    return not_available("the overlay layout");
}
Result<Json> vdr_layout_screen() { return not_available("the overlay layout"); }
Status vdr_layout_editor_open(App&, const Json&) { return not_available("the layout editor"); }
Status vdr_layout_editor_close(App&) { return not_available("the layout editor"); }
Status vdr_crafting_open(App&, const Json&) { return not_available("the recipe window"); }
Status vdr_crafting_close(App&) { return not_available("the recipe window"); }
Result<Json> vdr_crafting_nudge(App&, std::int32_t, std::int32_t) { return not_available("the recipe window"); }
Result<Json> vdr_crafting_get_position(App&) { return not_available("the recipe window"); }
Status vdr_crafting_place_config(bool, std::int32_t, std::int32_t) { return not_available("the recipe window"); }
Status vdr_crafting_tracked_publish(App&, const Json&) { return not_available("the tracker overlay"); }
Status vdr_afk_banner_publish(App&, const Json&) { return not_available("the AFK banner"); }
Status vdr_mox_toast_publish(App&, const Json&) { return not_available("the trading-alert toast"); }

}  // namespace vdr::overlay
