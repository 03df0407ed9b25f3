#pragma once
// The recipe window's steps that its commands, its placement and the layout
// editor share. Main thread only.
#include <cstdint>
#include <optional>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/crafting/state.hpp"
#include "lib/overlay/overlay_rect.hpp"
#include "platform/app.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

// The logical size of the window; its physical size is this times the scale.
inline constexpr double kCraftingWindowWidth = 1280;
inline constexpr double kCraftingWindowHeight = 900;
// That size at the scale, cut to an area where it would not fit.
FittedSize crafting_window_size(double scale, std::int32_t area_width, std::int32_t area_height);

// What the native side takes of a recipe-window status; the page gets it whole.
struct CraftingStatusFields {
    // The position to store before the window is placed: the custom one, or the
    // reset to "centred"; none leaves the stored position alone.
    std::optional<CraftingPositionValue> position;
    std::optional<double> opacity;
};
CraftingStatusFields read_crafting_status(const platform::Json& status);

// A status coordinate: a JSON integer that fits 64 bits, cut to its low 32
// bits; anything else is 0.
std::int32_t status_coordinate(const platform::Json& status, const char* key);

// One axis of an area with origin o and extent e, for a window of extent w, in
// wrapping 32-bit arithmetic. The clamp keeps a wanted coordinate 16 pixels
// inside both edges where the room allows; the centring rule centres with at
// least 32 pixels of room, else sits 16 pixels from the origin, or nearer where
// it would reach past the far edge.
std::int32_t margin_clamp(std::int32_t o, std::int32_t e, std::int32_t w, std::int32_t wanted);
std::int32_t centred(std::int32_t o, std::int32_t e, std::int32_t w);

// The stored custom position under the margin clamp, else the centred one.
Corner crafting_window_position(std::int32_t ox, std::int32_t oy, std::int32_t aw, std::int32_t ah,
                                std::int32_t w, std::int32_t h);

// Builds the window hidden, unless it exists; true when it built it. The
// caller places it once the toolkit has shown it.
bool create_crafting_window(platform::App& app);
// Sizes the window and puts it at its slot, its custom position or the centre.
void place_crafting_window(const platform::Window& window);

// The screen rectangle of the largest "Crafting Recipes" window, shown or not.
std::optional<native::Rect> crafting_window_rect();
// The window never takes the keyboard by being shown or placed, but a click in
// it gives it the keyboard: its search field, Enter and Escape need it.
void let_crafting_window_take_keyboard_on_click();

}  // namespace vdr::overlay
