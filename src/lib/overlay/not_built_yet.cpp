// Overlay windows that are not built yet. A request to show one answers a clear
// failure, so a page sees why nothing opened instead of a silent success; a
// request to hide or close one succeeds, since no such window can exist, and
// what the request stores is kept for the window's first opening.
#include "lib/overlay/commands.hpp"
#include "lib/overlay/state.hpp"

namespace vdr::overlay {

namespace {
Failure not_available(const char* what) { return fail(std::string(what) + " is not available yet"); }

bool visible_true(const Json& status) {
    return status.is_object() && status.contains("visible") && status["visible"] == true;
}
}  // namespace


Status vdr_crafting_place_config(bool custom, std::int32_t x, std::int32_t y) {
    CraftingPosition.write([&](CraftingPositionValue& p) {
        p.x = x;
        p.y = y;
        p.custom = custom;
    });
    return ok_status();
}

Status vdr_mox_toast_publish(App&, const Json& status) {
    if (visible_true(status)) return not_available("the trading-alert toast");
    return ok_status();
}

}  // namespace vdr::overlay
