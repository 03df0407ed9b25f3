#pragma once
// The kinds of operation the simulation records. Tests look operations up by
// these, so a misspelt kind fails to compile instead of matching nothing.
#include <iosfwd>
#include <string>

namespace vdr::sim {

enum class OpKind {
    // the layer's windows, by label
    Build,
    Show,
    Hide,
    Close,
    Minimize,
    Unminimize,
    Focus,
    AlwaysOnTop,
    IgnoreCursor,
    Opacity,  // the window's own opacity, which a compositor applies
    Shape,  // the window's bounding and input shapes changed
    Size,
    Position,
    LoadPage,  // a page load the layer asked for
    PageLoad,  // a page load that ran, asked for or not
    // scripts and events, recorded when they reach a loaded page
    Eval,
    Emit,
    EmitAll,
    EvalRefused,  // a loaded foreign document refused the script
    EmitRefused,  // a loaded foreign document refused the event
    HeldDropped,  // the oldest of too many held for a page still loading
    Invoke,       // a command call a test sent as a page
    // the application and the desktop around it
    Exit,
    Tray,
    OpenUrl,
    SecretLookup,  // the name only, never the value
    SecretStore,
    SecretClear,
    // native window functions, by title, and keys sent
    NativeNoactivate,
    NativeTopmost,
    NativeOwner,
    NativeShow,
    NativeHide,
    NativePlace,
    Key,
};

// The kind as failure messages and "kind target detail" lines spell it.
std::string op_kind_name(OpKind kind);
std::ostream& operator<<(std::ostream& out, OpKind kind);

}  // namespace vdr::sim
