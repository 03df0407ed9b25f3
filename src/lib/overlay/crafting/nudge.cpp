// Moving the recipe window by a step and saying where it is, both from where
// the desktop really has it.
#include <algorithm>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/window_monitor.hpp"

namespace vdr::overlay {

namespace {

// The window's monitor in physical pixels; a 1920 x 1080 area at the origin and
// scale 1 when none is known.
struct Area {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    double scale = 1.0;
};

Area monitor_area(const platform::Window& w) {
    auto m = window_monitor_rect(w);
    if (!m) return Area{};
    return Area{m->x, m->y, saturate_i32(m->width), saturate_i32(m->height), m->scale};
}

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

Result<Json> vdr_crafting_nudge(App& app, std::int32_t dx, std::int32_t dy) {
    const bool built = create_crafting_window(app);
    auto w = platform::get_window(app, kCraftingWindow.label);
    if (!w) return fail("crafting window missing");
    platform::window_show(*w);
    // A new window steps from where an open would have put it.
    if (built) place_crafting_window(*w);
    platform::window_set_ignore_cursor_events(*w, false);

    const Area area = monitor_area(*w);
    const FittedSize size = crafting_window_size(area.scale, area.width, area.height);
    std::int32_t width = size.width;
    std::int32_t height = size.height;
    Corner from;
    if (auto r = crafting_window_rect()) {
        // Larger as the user made it, but never past the monitor.
        from = Corner{r->x, r->y};
        width = std::min(std::max(width, r->width), std::max(width, area.width));
        height = std::min(std::max(height, r->height), std::max(height, area.height));
    } else {
        from = crafting_window_position(area.x, area.y, area.width, area.height, width, height);
    }
    const Corner to{margin_clamp(area.x, area.width, width, wrapping_sum(from.x, dx)),
                    margin_clamp(area.y, area.height, height, wrapping_sum(from.y, dy))};
    (void)native_place_window(kCraftingWindow.title, native::Rect{to.x, to.y, width, height});
    (void)vdr_crafting_place_config(true, to.x, to.y);
    let_crafting_window_take_keyboard_on_click();
    return Json{{"x", to.x}, {"y", to.y}};
}

Result<Json> vdr_crafting_get_position(App&) {
    if (auto r = crafting_window_rect())
        return Json{{"x", r->x}, {"y", r->y}, {"w", r->width}, {"h", r->height}, {"custom", true}};
    const CraftingPositionValue p = CraftingPosition.read(CraftingPositionValue{});
    return Json{{"x", p.x}, {"y", p.y}, {"w", 0}, {"h", 0}, {"custom", p.custom}};
}

}  // namespace vdr::overlay
