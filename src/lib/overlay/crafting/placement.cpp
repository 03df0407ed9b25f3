// Where the recipe window goes: the position a status asks for, the two rules
// that turn a stored position into one on the screen, and the placement itself.
#include <algorithm>
#include <limits>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/layout_slots.hpp"
#include "lib/overlay/native_helpers.hpp"
#include "lib/overlay/pixels.hpp"
#include "lib/overlay/screen_model.hpp"
#include "lib/overlay/status_fields.hpp"

namespace vdr::overlay {

namespace {

// Sums and differences of coordinates wrap as 32-bit integers, so no input
// overflows; the clamp then brings the result back inside the area.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

constexpr std::int32_t kMargin = 16;

}  // namespace

std::int32_t status_coordinate(const platform::Json& status, const char* key) {
    auto it = status.find(key);
    if (it == status.end()) return 0;
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return u <= kMax ? wrap(static_cast<std::int64_t>(u)) : 0;
    }
    return it->is_number_integer() ? wrap(it->get<std::int64_t>()) : 0;
}

CraftingStatusFields read_crafting_status(const platform::Json& status) {
    CraftingStatusFields f;
    if (!status.is_object()) return f;
    if (is_json_true(status, "customPosition")) {
        f.position = CraftingPositionValue{status_coordinate(status, "x"), true, status_coordinate(status, "y")};
    } else if (is_json_true(status, "resetPosition")) {
        f.position = CraftingPositionValue{};
    }
    if (auto it = status.find("opacity"); it != status.end() && it->is_number()) f.opacity = it->get<double>();
    return f;
}

std::int32_t margin_clamp(std::int32_t o, std::int32_t e, std::int32_t w, std::int32_t wanted) {
    const std::int32_t room = wrap(std::int64_t{e} - w);
    const std::int32_t lo = wrap(std::int64_t{o} + std::min(std::max(room, 0), kMargin));
    const std::int32_t hi = std::max(lo, wrap(std::int64_t{o} + std::max(wrap(std::int64_t{room} - kMargin), 0)));
    return std::min(std::max(wanted, lo), hi);
}

std::int32_t centred(std::int32_t o, std::int32_t e, std::int32_t w) {
    const std::int32_t room = wrap(std::int64_t{e} - w);
    return room >= 2 * kMargin ? wrap(std::int64_t{o} + room / 2) : wrap(std::int64_t{o} + std::clamp(room, 0, kMargin));
}

Corner crafting_window_position(std::int32_t ox, std::int32_t oy, std::int32_t aw, std::int32_t ah, std::int32_t w,
                                std::int32_t h) {
    const CraftingPositionValue p = CraftingPosition.read(CraftingPositionValue{});
    if (p.custom) return Corner{margin_clamp(ox, aw, w, p.x), margin_clamp(oy, ah, h, p.y)};
    return Corner{centred(ox, aw, w), centred(oy, ah, h)};
}

FittedSize crafting_window_size(double scale, std::int32_t area_width, std::int32_t area_height) {
    return fit_to_room(kCraftingWindowWidth, kCraftingWindowHeight, scale, area_width, area_height);
}

void place_crafting_window(const platform::Window& window) {
    const ScreenModel screen = read_screen_model();
    const FittedSize size = crafting_window_size(screen.factor, screen.width, screen.height);
    platform::window_set_size(window, size.logical_width, size.logical_height);
    const std::int32_t w = size.width;
    const std::int32_t h = size.height;
    Corner at;
    if (auto slot = layout_slot_for(kCraftingWindow.layout_kind)) {
        // The slot's place becomes the custom position, so it outlasts layout mode.
        at = slot_corner(*slot, screen, w, h);
        (void)vdr_crafting_place_config(true, at.x, at.y);
    } else {
        at = crafting_window_position(screen.origin_x, screen.origin_y, screen.width, screen.height, w, h);
    }
    (void)native_place_window(kCraftingWindow.title, native::Rect{at.x, at.y, w, h});
    let_crafting_window_take_keyboard_on_click();
}

// The recipe window has no wanted flag: only one on screen now moves, so a hidden
// one is never brought up by a layout change.
void place_crafting_window_again(platform::App& app) {
    if (auto crafting = platform::get_window(app, kCraftingWindow.label)) {
        const auto visible = platform::window_is_visible(*crafting);
        if (visible && visible.value()) place_crafting_window(*crafting);
    }
}

// The control panel hands the position over before the window exists; it is
// stored as given and taken by every later placement.
Status vdr_crafting_place_config(bool custom, std::int32_t x, std::int32_t y) {
    CraftingPosition.write([&](CraftingPositionValue& p) {
        p.x = x;
        p.y = y;
        p.custom = custom;
    });
    return ok_status();
}

}  // namespace vdr::overlay
