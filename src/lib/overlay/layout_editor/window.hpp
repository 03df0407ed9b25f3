#pragma once
// The layout editor window: full screen, visible, focused and in the taskbar while
// the user drags the overlays' boxes; closed, not hidden, when the edit ends.
#include "lib/overlay/window_descriptor.hpp"
#include "lib/overlay/screen_model.hpp"

namespace vdr::overlay {

inline RequestGeneration LAYOUT_EDITOR_GENERATION;

inline constexpr OverlayWindow kLayoutEditorWindow{
    .label = "vdr-layout-editor",              // the grant's label
    .title = "Screen Layout",                  // for the native placement
    .page = "layout.html",                     // the editor
    .event = "vdr-layout-edit",                // the control panel's payload
    .last = "__vdrLayoutEditLast",             // the page global of the last payload
    .apply = "__vdrApplyLayoutEdit",           // called by the publish script
    .generation = &LAYOUT_EDITOR_GENERATION,   // bumped by every close
    // no flags or records of its own; it edits the slots, it has none
};

// The editor's builder options on this screen: the whole primary monitor in
// logical pixels (at least 800 x 600), from its top-left corner.
platform::WindowOptions layout_editor_options(platform::App& app, const ScreenModel& screen);

}  // namespace vdr::overlay
