#pragma once
// The layout editor window (not built yet).
#include "lib/overlay/overlay_window.hpp"

namespace vdr::overlay {

inline RequestGeneration LAYOUT_EDITOR_GENERATION;

inline constexpr OverlayWindow kLayoutEditorWindow{
    "vdr-layout-editor", "Screen Layout", "layout.html", "vdr-layout-edit", "__vdrLayoutEditLast",
    "__vdrApplyLayoutEdit", &LAYOUT_EDITOR_GENERATION, [] {}};

}  // namespace vdr::overlay
