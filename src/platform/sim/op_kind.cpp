/*
 * Gives each operation kind the lower-case word that a printed record shows for it. The stream
 * operator goes through the same switch, so text built by hand and streamed text agree. The words
 * also enter the record itself: when a page holds too many deliveries, the dropped one's kind is
 * written into the detail, so a new spelling changes recorded text.
 */
#include "platform/sim/op_kind.hpp"

#include <ostream>

namespace vdr::sim {

// No default: a kind added without a name is a compiler warning here.
std::string op_kind_name(OpKind kind) {
    switch (kind) {
        case OpKind::Build: return "build";
        case OpKind::Show: return "show";
        case OpKind::Hide: return "hide";
        case OpKind::Close: return "close";
        case OpKind::Minimize: return "minimize";
        case OpKind::Unminimize: return "unminimize";
        case OpKind::Focus: return "focus";
        case OpKind::AlwaysOnTop: return "always_on_top";
        case OpKind::IgnoreCursor: return "ignore_cursor";
        case OpKind::Opacity: return "opacity";
        case OpKind::Shape: return "shape";
        case OpKind::Size: return "size";
        case OpKind::Position: return "position";
        // This pair differs only in word order, and swapping the two strings would still compile.
        case OpKind::LoadPage: return "load_page";
        case OpKind::PageLoad: return "page_load";
        case OpKind::Eval: return "eval";
        case OpKind::Emit: return "emit";
        case OpKind::EmitAll: return "emit_all";
        case OpKind::EvalRefused: return "eval_refused";
        case OpKind::EmitRefused: return "emit_refused";
        case OpKind::HeldDropped: return "held_dropped";
        case OpKind::Invoke: return "invoke";
        case OpKind::Exit: return "exit";
        case OpKind::Tray: return "tray";
        case OpKind::OpenUrl: return "open_url";
        case OpKind::SecretLookup: return "secret_lookup";
        case OpKind::SecretStore: return "secret_store";
        case OpKind::SecretClear: return "secret_clear";
        case OpKind::NativeNoactivate: return "native_noactivate";
        case OpKind::NativeTopmost: return "native_topmost";
        case OpKind::NativeOwner: return "native_owner";
        case OpKind::NativeShow: return "native_show";
        case OpKind::NativeHide: return "native_hide";
        case OpKind::NativePlace: return "native_place";
        case OpKind::Key: return "key";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without it the
    // function would end with no return value.
    return "unknown";
}

// A scoped enum does not convert to an integer by itself, so streaming a kind needs this overload.
std::ostream& operator<<(std::ostream& out, OpKind kind) { return out << op_kind_name(kind); }

}  // namespace vdr::sim
