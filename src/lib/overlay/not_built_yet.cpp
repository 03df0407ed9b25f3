// Overlay windows that are not built yet. A request to show one answers a clear
// failure, so a page sees why nothing opened instead of a silent success; a
// request to hide or close one succeeds, since no such window can exist, and
// what the request stores is kept for the window's first opening.
#include "lib/overlay/commands.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/state.hpp"

namespace vdr::overlay {

namespace {
Failure not_available(const char* what) { return fail(std::string(what) + " is not available yet"); }

bool visible_true(const Json& status) {
    return status.is_object() && status.contains("visible") && status["visible"] == true;
}
}  // namespace

Status vdr_map_open(App& app, const Json& status) {
    if (status.is_object() && status.contains("visible") && status["visible"] == false) return vdr_map_close(app);
    return not_available("the mini map");
}

Status vdr_map_close(App&) {
    MAP_VISIBLE.store(false);
    return ok_status();
}

Status vdr_layout_set(App&, const Json&, std::optional<bool>, std::optional<bool>) {
    return not_available("the overlay layout");
}
Result<Json> vdr_layout_screen() { return not_available("the overlay layout"); }
Status vdr_layout_editor_open(App&, const Json&) { return not_available("the layout editor"); }
Status vdr_layout_editor_close(App&) { return ok_status(); }
Status vdr_crafting_open(App&, const Json&) { return not_available("the recipe window"); }
Status vdr_crafting_close(App&) { return ok_status(); }
Result<Json> vdr_crafting_nudge(App&, std::int32_t, std::int32_t) { return not_available("the recipe window"); }
Result<Json> vdr_crafting_get_position(App&) { return not_available("the recipe window"); }

Status vdr_crafting_place_config(bool custom, std::int32_t x, std::int32_t y) {
    CraftingPosition.write([&](CraftingPositionValue& p) {
        p.x = x;
        p.y = y;
        p.custom = custom;
    });
    return ok_status();
}

Status vdr_crafting_tracked_publish(App&, const Json& status) {
    store_layout_slot("tracker", status);
    bool visible = visible_true(status);
    CRAFTING_TRACKED_VISIBLE.store(visible);
    if (visible) return not_available("the tracker overlay");
    return ok_status();
}

Status vdr_afk_banner_publish(App&, const Json& status) {
    if (visible_true(status)) return not_available("the AFK banner");
    return ok_status();
}

}  // namespace vdr::overlay
