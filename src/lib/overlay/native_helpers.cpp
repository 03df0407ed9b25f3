/*
 * Finds this process's top-level windows and hides, shows, places or marks them through the native
 * layer. Handles are looked up again on each call, by title or from the window object itself, and
 * none are stored between calls. The non-activating rule asks the overlays' current keyboard state
 * each time, so the same call can act differently from one moment to the next. Placement treats
 * the largest window of a title as the real one and hides the rest.
 */
#include "lib/overlay/native_helpers.hpp"

#include <algorithm>

#include "lib/overlay/pixels.hpp"
#include "lib/overlay/window_descriptor.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

using native::WindowId;

namespace {

constexpr std::int32_t kMinWidth = 50;
constexpr std::int32_t kMinHeight = 40;

bool an_overlay_holds_keyboard() {
    return std::ranges::any_of(overlay_windows(),
                               [](const OverlayWindow* w) { return w->holds_keyboard && w->holds_keyboard(); });
}

std::string title_for_untitled() {
    for (const OverlayWindow* w : overlay_windows())
        if (w->stands_for_untitled) return std::string(w->title);
    return {};
}

}  // namespace

bool hide_native_handle(WindowId w) {
    native::window_hide(w);
    native::window_set_topmost(w, true);
    return !native::window_is_visible(w);
}

void apply_noactivate_rule(WindowId w) {
    // While an overlay holds the keyboard this leaves the window wholly untouched, topmost
    // included, so callers that need topmost regardless set it themselves.
    if (an_overlay_holds_keyboard()) return;
    if (!native::window_has_noactivate(w)) native::window_set_noactivate(w, true);
    native::window_set_topmost(w, true);
}

std::vector<WindowId> collect_own_windows_by_title(std::string_view title) {
    native::Session session;
    const std::uint32_t pid = native::current_process_id();
    std::vector<WindowId> found;
    for (WindowId w : native::top_level_windows()) {
        if (native::window_process_id(w) != pid) continue;
        auto text = native::window_text(w);
        // Windows without text are dropped before the comparison, so an empty title finds nothing.
        if (!text || text->empty() || *text != title) continue;
        auto r = native::window_rect(w);
        // Both sides must exceed their limit: 50 x 200 is left out, 51 x 41 is kept.
        if (!r || r->width <= kMinWidth || r->height <= kMinHeight) continue;
        found.push_back(w);
    }
    return found;
}

std::int32_t window_area(WindowId w) {
    auto r = native::window_rect(w);
    if (!r) return 0;
    // The product is taken in 64 bits: 65536 x 32768 is 2147483648, one too many for the result,
    // and gives 2147483647.
    return saturate_i32(std::int64_t{r->width} * std::int64_t{r->height});
}

void sort_largest_first(std::vector<WindowId>& windows) {
    std::vector<std::pair<std::int32_t, WindowId>> by_area;
    for (WindowId w : windows) by_area.emplace_back(window_area(w), w);
    // Sorted ascending, then read backwards below. Areas A 100, B 400, C 400 stay A, B, C here and
    // come out as C, B, A.
    std::stable_sort(by_area.begin(), by_area.end(), [](auto& a, auto& b) { return a.first < b.first; });
    windows.clear();
    for (auto it = by_area.rbegin(); it != by_area.rend(); ++it) windows.push_back(it->second);
}

std::string native_window_title(const platform::Window& window) {
    auto title = platform::window_title(window);
    if (!title) return title_for_untitled();
    std::string trimmed(platform::trim(title.value()));
    return trimmed.empty() ? title_for_untitled() : trimmed;
}

std::optional<WindowId> own_window_handle(const platform::Window& window) {
    // A handle of zero counts as none and falls through to the title search.
    if (auto handle = platform::window_native_handle(window); handle && handle.value() != 0) return handle.value();
    auto found = collect_own_windows_by_title(native_window_title(window));
    if (found.empty()) return std::nullopt;
    return found.front();
}

bool native_hide_window(const platform::Window& window) {
    native::Session session;
    auto found = collect_own_windows_by_title(native_window_title(window));
    // The title search skips small windows, so the window's own handle is still tried before
    // giving up.
    if (found.empty()) {
        auto own = own_window_handle(window);
        return own && hide_native_handle(*own);
    }
    bool all_hidden = true;
    // The hide stands left of && so that it runs for every window, even after an earlier one
    // stayed visible.
    for (WindowId w : found) all_hidden = hide_native_handle(w) && all_hidden;
    return all_hidden;
}

bool native_show_window(const platform::Window& window) {
    native::Session session;
    auto own = own_window_handle(window);
    if (!own) return false;
    apply_noactivate_rule(*own);
    native::window_show(*own);
    // Set outside the rule because the rule does nothing while an overlay holds the keyboard.
    native::window_set_topmost(*own, true);
    apply_noactivate_rule(*own);
    return native::window_is_visible(*own);
}

bool native_place_window(std::string_view title, const native::Rect& rect) {
    native::Session session;
    auto found = collect_own_windows_by_title(title);
    if (found.empty()) return false;
    const bool usable = rect.width > 0 && rect.height > 0;
    if (found.size() > 1) sort_largest_first(found);
    const WindowId primary = found.front();
    auto hide_duplicates = [&] {
        for (size_t i = 1; i < found.size(); ++i) hide_native_handle(found[i]);
    };
    // An empty size leaves the largest window as it is, but its duplicates are still hidden.
    if (!usable) {
        hide_duplicates();
        return false;
    }
    apply_noactivate_rule(primary);
    const bool placed = native::window_place(primary, rect);
    native::window_set_topmost(primary, true);
    apply_noactivate_rule(primary);
    const bool visible = native::window_is_visible(primary);
    hide_duplicates();
    return placed && visible;
}

bool native_make_noactivate(std::string_view title) {
    native::Session session;
    auto found = collect_own_windows_by_title(title);
    for (WindowId w : found) apply_noactivate_rule(w);
    return !found.empty();
}

// The job holds only a view of the title, so the title's text must outlive the last delayed run.
void DeferredPlacementJob::operator()(platform::App&) const {
    (void)native_place_window(title, rect);
    if (make_noactivate) (void)native_make_noactivate(title);
}

}  // namespace vdr::overlay
