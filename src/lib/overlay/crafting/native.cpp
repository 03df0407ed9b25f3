// The recipe window as the desktop has it.
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/native_helpers.hpp"

namespace vdr::overlay {

std::optional<native::Rect> crafting_window_rect() {
    native::Session session;
    auto found = collect_own_windows_by_title(kCraftingWindow.title);
    if (found.empty()) return std::nullopt;
    sort_largest_first(found);
    return native::window_rect(found.front());
}

// The shared show and placement steps leave every overlay non-activating, which
// also clears its focus-on-map time; taking only the input rule back keeps the
// window from taking the keyboard when it appears, while a click still gives it.
void let_crafting_window_take_keyboard_on_click() {
    native::Session session;
    for (native::WindowId w : collect_own_windows_by_title(kCraftingWindow.title))
        if (native::window_has_noactivate(w)) native::window_set_noactivate(w, false);
}

}  // namespace vdr::overlay
