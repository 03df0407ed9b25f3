/*
 * Holds the tracked-cards text in a shared record, backs it with a file in the per-user data
 * folder and sends it to the windows. load_crafting_tracked fills the record from the file;
 * vdr_crafting_tracked_set stores new text, writes the file and then broadcasts. The text is not
 * parsed on the way, so a malformed list is passed on as it came.
 */
#include "lib/overlay/tracked_cards.hpp"

#include <fstream>
#include <sstream>

#include <vdr_config.hpp>

#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/state.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

std::optional<std::filesystem::path> crafting_tracked_path() {
    auto base = platform::local_data_dir();
    if (!base) return std::nullopt;
    return *base / std::string(config::kIdentifier) / "crafting-tracked.json";
}

void load_crafting_tracked() {
    auto path = crafting_tracked_path();
    if (!path) return;
    platform::remove_orphaned_replacements(*path);
    std::ifstream in(*path, std::ios::binary);
    if (!in) return;
    std::ostringstream buf;
    buf << in.rdbuf();
    // A read that broke off midway must not pass for the list, so the record keeps what it had.
    if (in.bad()) return;
    std::string text(platform::trim(buf.str()));
    if (text.empty()) return;
    TrackedCardsJson.write([&](std::string& v) { v = text; });
}

std::string crafting_tracked_json() {
    std::string text = TrackedCardsJson.read("[]");
    // The record starts empty and stays so when no file is loaded; readers then still get a list.
    if (platform::trim(text).empty()) return "[]";
    return text;
}

void broadcast_crafting_tracked(platform::App& app, const std::string& text) {
    // The payload is one JSON string holding the text, not an array, so a receiver has to parse it
    // to reach the cards.
    const platform::Json payload = text;
    platform::emit_to_all(app, "vdr-crafting-tracked-data", payload);
    for (const OverlayWindow* w : {&kOpsHudWindow, &kRecipeWindow, &kTrackerWindow})
        platform::emit_to_window(app, w->label, "vdr-crafting-tracked-data", payload);
}

Status persist_crafting_tracked(const std::string& text) {
    auto path = crafting_tracked_path();
    if (!path) return fail("no per-user data folder (HOME is not set)");
    return platform::replace_file_atomically(*path, text);
}

Status vdr_crafting_tracked_set(platform::App& app, const std::string& json) {
    // Blank text becomes [] first, so the record, the file and the windows get the same text.
    std::string text = platform::trim(json).empty() ? std::string("[]") : json;
    TrackedCardsJson.write([&](std::string& v) { v = text; });
    // The page keeps its own copy; a failed write must not lose the in-memory one,
    // and Save reports a write failure through vdr_crafting_tracked_persist.
    (void)persist_crafting_tracked(text);
    broadcast_crafting_tracked(app, text);
    return ok_status();
}

}  // namespace vdr::overlay
