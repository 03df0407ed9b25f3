#pragma once
// The program's own top-level windows driven natively, found by exact title:
// kept topmost and non-activating (unless an overlay holds the keyboard, see
// OverlayWindow::holds_keyboard), placed in physical pixels, duplicates of a
// title hidden. Called on the main thread only; results report visibility, not
// call success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

// Windows of this process with exactly this title whose outer rectangle is more
// than 50 x 40 pixels, in the desktop's order (topmost first).
std::vector<native::WindowId> collect_own_windows_by_title(std::string_view title);
// The rectangle's area saturated to 32 bits; 0 without a rectangle.
std::int32_t window_area(native::WindowId w);
// Largest first; windows of equal area in the reverse of their given order.
void sort_largest_first(std::vector<native::WindowId>& windows);

// Hidden, and kept topmost for when it is shown again; true when it is hidden.
bool hide_native_handle(native::WindowId w);
// Non-activating and topmost, unless an overlay holds the keyboard (asked at
// each call), so that it can keep it.
void apply_noactivate_rule(native::WindowId w);

// The window's title, trimmed; when it cannot be read or is blank, the title of
// the overlay that stands for untitled windows (OverlayWindow::stands_for_untitled).
std::string native_window_title(const platform::Window& window);
// The window's native handle, else the first window found by its title.
std::optional<native::WindowId> own_window_handle(const platform::Window& window);

bool native_hide_window(const platform::Window& window);
bool native_show_window(const platform::Window& window);
// Places the largest window of the title and hides the others; false for an
// empty size or when the window does not end up visible where asked.
bool native_place_window(std::string_view title, const native::Rect& rect);
// True when at least one window of the title exists.
bool native_make_noactivate(std::string_view title);
// One delayed native placement, run at each delay of a settle schedule:
// native_place_window, then native_make_noactivate when asked.
struct DeferredPlacementJob {
    std::string_view title;
    native::Rect rect;
    bool make_noactivate = false;
    void operator()(platform::App&) const;
};

}  // namespace vdr::overlay
