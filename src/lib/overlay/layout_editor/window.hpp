#pragma once
// The layout editor window: full screen, visible, focused and in the taskbar while
// the user drags the overlays' boxes; closed, not hidden, when the edit ends.
#include "lib/overlay/overlay_window.hpp"
#include "lib/overlay/screen_model.hpp"

namespace vdr::overlay {

inline RequestGeneration LAYOUT_EDITOR_GENERATION;

inline constexpr OverlayWindow kLayoutEditorWindow{
    "vdr-layout-editor", "Screen Layout", "layout.html", "vdr-layout-edit", "__vdrLayoutEditLast",
    "__vdrApplyLayoutEdit", &LAYOUT_EDITOR_GENERATION, [] {}};

// The editor's builder options on this screen: the whole primary monitor in
// logical pixels (at least 800 x 600), from its top-left corner.
platform::WindowOptions layout_editor_options(platform::App& app, const ScreenModel& screen);

}  // namespace vdr::overlay
