#include "lib/overlay/tracker/tracked_cards.hpp"

#include <atomic>

#include <vdr_config.hpp>

#include "lib/overlay/crafting/window.hpp"
#include "lib/overlay/hud/window.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/state.hpp"
#include "lib/overlay/tracker/window.hpp"
#include "platform/debug_log.hpp"
#include "platform/files.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

std::optional<std::filesystem::path> crafting_tracked_path() {
    auto base = platform::local_data_dir();
    if (!base) return std::nullopt;
    return *base / std::string(config::kIdentifier) / "crafting-tracked.json";
}

namespace {

// Set at start when the file holds what no page wrote (it cannot be read, or it
// is not a JSON list): the first write then moves it aside instead of losing it.
std::atomic<bool> set_aside_before_write{false};

void log(const std::string& line) { platform::append_debug_log(line); }

std::filesystem::path set_aside_path(const std::filesystem::path& path) { return path.string() + ".bad"; }

// The pages read no list text longer than this (in UTF-16 code units) and show an
// empty list instead.
constexpr std::size_t kMaxPageListText = std::size_t{1} << 20;

// The check parses without building a value, so no depth can overflow it.
bool is_json_list(std::string_view text) {
    return platform::is_valid_utf8(text) && text.front() == '[' && platform::Json::accept(text);
}

void keep_for_set_aside(const std::filesystem::path& path, const std::string& why) {
    set_aside_before_write.store(true);
    log("crafting tracked: " + path.string() + " " + why + "; kept as " + set_aside_path(path).string() +
        " at the first save");
}

// A missing file is nothing to keep; a file that cannot be moved keeps the
// write from replacing it.
Status set_aside_if_pending(const std::filesystem::path& path) {
    if (!set_aside_before_write.load()) return ok_status();
    std::error_code ec;
    std::filesystem::rename(path, set_aside_path(path), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        log("crafting tracked: cannot move " + path.string() + " aside: " + platform::os_error_text(ec.value()));
        return fail(platform::os_error_text(ec.value()));
    }
    set_aside_before_write.store(false);
    if (!ec) log("crafting tracked: moved " + path.string() + " aside");
    return ok_status();
}

}  // namespace

void load_crafting_tracked() {
    set_aside_before_write.store(false);
    auto path = crafting_tracked_path();
    if (!path) return;
    platform::remove_orphaned_replacements(*path);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) return;
    // Only a regular file is read: a FIFO would hold the start until a writer came.
    auto content = platform::read_regular_file(*path);
    if (!content) return keep_for_set_aside(*path, "cannot be read: " + content.error());
    std::string text(platform::trim(content.value()));
    if (text.empty()) return;
    if (!is_json_list(text)) return keep_for_set_aside(*path, "is not a JSON list");
    if (platform::utf16_length(text) > kMaxPageListText) {
        return keep_for_set_aside(*path, "is longer than the pages read");
    }
    TrackedCardsJson.write([&](std::string& v) { v = text; });
}

std::string crafting_tracked_json() {
    std::string text = TrackedCardsJson.read("[]");
    if (platform::trim(text).empty()) return "[]";
    return text;
}

void broadcast_crafting_tracked(platform::App& app, const std::string& text) {
    const platform::Json payload = text;
    platform::emit_to_all(app, "vdr-crafting-tracked-data", payload);
    for (const OverlayWindow* w : {&kOpsHudWindow, &kCraftingWindow, &kTrackerWindow})
        platform::emit_to_window(app, w->label, "vdr-crafting-tracked-data", payload);
}

Status persist_crafting_tracked(const std::string& text) {
    auto path = crafting_tracked_path();
    if (!path) return fail("no per-user data folder (HOME is not set)");
    if (Status s = set_aside_if_pending(*path); !s) return s;
    return platform::replace_file_atomically(*path, text);
}

Status vdr_crafting_tracked_set(platform::App& app, const std::string& json) {
    std::string text = platform::trim(json).empty() ? std::string("[]") : json;
    TrackedCardsJson.write([&](std::string& v) { v = text; });
    // The page keeps its own copy; a failed write must not lose the in-memory one,
    // and Save reports a write failure through vdr_crafting_tracked_persist.
    (void)persist_crafting_tracked(text);
    broadcast_crafting_tracked(app, text);
    return ok_status();
}

Result<platform::Json> vdr_crafting_tracked_get() { return platform::Json(crafting_tracked_json()); }

// Save tells the user whether the file was written, so a failed write is
// reported rather than answered as success.
Status vdr_crafting_tracked_persist() { return persist_crafting_tracked(crafting_tracked_json()); }

}  // namespace vdr::overlay
