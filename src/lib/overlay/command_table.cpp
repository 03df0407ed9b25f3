/*
 * Lists the overlay commands in one table, each row tying a command name to the function that runs
 * it and to descriptors of its arguments. The functions come from the per-window headers included
 * here, so a new command needs its declaration in one of them as well as a row. Callers get a
 * reference to the one shared table.
 */
#include "lib/overlay/command_table.hpp"

#include "lib/overlay/afk_banner/commands.hpp"
#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/layout_commands.hpp"
#include "lib/overlay/layout_editor/commands.hpp"
#include "lib/overlay/minimap/commands.hpp"
#include "lib/overlay/toast/commands.hpp"
#include "lib/overlay/tracker/commands.hpp"

namespace vdr::overlay {

// The function shares its name with the namespace, yet commands:: still resolves, since lookup
// before :: ignores functions. The using lines stay inside the body to keep short names such as
// Value and Text out of vdr::overlay.
const std::vector<commands::Command>& commands() {
    using namespace commands::arg;
    using commands::command;
    // Built on the first call and kept until the program ends. Descriptors follow the order of the
    // function's parameters: vdr_layout_set takes app, slots, apply and active, hence AppHandle,
    // Value and two OptionalBoolean. Where neighbours share a type, as dx and dy do, the types
    // alone would not reveal a swap.
    static const std::vector<commands::Command> table{
        // The vdr_overlay_* rows are the Ops HUD's alone, whatever their names say.
        command("vdr_overlay_publish", vdr_overlay_publish, AppHandle{}, Value{"status"}),
        command("vdr_overlay_set_interactive", vdr_overlay_set_interactive, AppHandle{}, Boolean{"interactive"}),
        command("vdr_overlay_set_text_input", vdr_overlay_set_text_input, AppHandle{}, Boolean{"active"}),
        command("vdr_overlay_set_compact", vdr_overlay_set_compact, AppHandle{}, Boolean{"compact"}),
        command("vdr_map_open", vdr_map_open, AppHandle{}, Value{"status"}),
        command("vdr_map_close", vdr_map_close, AppHandle{}),
        command("vdr_layout_set", vdr_layout_set, AppHandle{}, Value{"slots"}, OptionalBoolean{"apply"},
                OptionalBoolean{"active"}),
        command("vdr_layout_screen", vdr_layout_screen),
        command("vdr_layout_editor_open", vdr_layout_editor_open, AppHandle{}, Value{"payload"}),
        command("vdr_layout_editor_close", vdr_layout_editor_close, AppHandle{}),
        command("vdr_crafting_open", vdr_crafting_open, AppHandle{}, Value{"status"}),
        command("vdr_crafting_close", vdr_crafting_close, AppHandle{}),
        command("vdr_crafting_nudge", vdr_crafting_nudge, AppHandle{}, Int32{"dx"}, Int32{"dy"}),
        command("vdr_crafting_get_position", vdr_crafting_get_position, AppHandle{}),
        command("vdr_crafting_place_config", vdr_crafting_place_config, Boolean{"custom"}, Int32{"x"}, Int32{"y"}),
        command("vdr_crafting_tracked_set", vdr_crafting_tracked_set, AppHandle{}, Text{"json"}),
        command("vdr_crafting_tracked_get", vdr_crafting_tracked_get),
        command("vdr_crafting_tracked_persist", vdr_crafting_tracked_persist),
        command("vdr_crafting_tracked_publish", vdr_crafting_tracked_publish, AppHandle{}, Value{"status"}),
        command("vdr_afk_banner_publish", vdr_afk_banner_publish, AppHandle{}, Value{"status"}),
        command("vdr_mox_toast_publish", vdr_mox_toast_publish, AppHandle{}, Value{"status"}),
        command("vdr_verify_hud_ready", vdr_verify_hud_ready, Boolean{"ready"}, OptionalText{"href"},
                OptionalText{"title"}),
    };
    return table;
}

}  // namespace vdr::overlay
