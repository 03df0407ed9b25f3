// The list of overlay windows: a new window's description is added here.
#include "lib/overlay/above_game.hpp"
#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/layout_editor/window.hpp"
#include "lib/overlay/minimap/window.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/toast/window.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

namespace {
constexpr const OverlayWindow* kWindows[] = {
    // The windows with a layout slot are placed again in this order.
    &kOpsHudWindow,    &kTrackerWindow,  &kCraftingWindow,       &kMiniMapWindow,
    &kAfkBannerWindow, &kMoxToastWindow, &kLayoutEditorWindow,
};
}  // namespace

std::span<const OverlayWindow* const> overlay_windows() { return kWindows; }

void reset_overlay_state() {
    for (const OverlayWindow* w : kWindows) w->reset();
    // The core's own: the layout slots that every placed overlay shares.
    LAYOUT_ACTIVE.store(false);
    LayoutRecord.write([](LayoutSlots& v) { v = LayoutSlots{}; });
    reset_game_watch();
}

}  // namespace vdr::overlay
