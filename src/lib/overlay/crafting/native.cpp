// Where the recipe window is, as the desktop has it.
#include "lib/overlay/crafting/crafting.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/native_helpers.hpp"

namespace vdr::overlay {

std::optional<native::Rect> crafting_window_rect() {
    native::Session session;
    auto found = collect_own_windows_by_title(kRecipeWindow.title);
    if (found.empty()) return std::nullopt;
    sort_largest_first(found);
    return native::window_rect(found.front());
}

}  // namespace vdr::overlay
