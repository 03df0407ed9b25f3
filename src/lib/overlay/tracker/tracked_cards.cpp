#include "lib/overlay/tracker/tracked_cards.hpp"

#include <atomic>
#include <cstdint>
#include <string_view>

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

// Set at start when the file holds what no page wrote (it cannot be read, it is
// too large, or it is not a JSON list the pages read whole): the first write then
// moves it aside instead of losing it.
std::atomic<bool> set_aside_before_write{false};

void log(const std::string& line) { platform::append_debug_log(line); }

std::filesystem::path set_aside_path(const std::filesystem::path& path) { return path.string() + ".bad"; }

// The pages read no list text longer than this (in UTF-16 code units) and show an
// empty list instead.
constexpr std::size_t kMaxPageListText = std::size_t{1} << 20;
// No UTF-16 code unit takes more than three bytes of UTF-8, so no file the pages
// could read is longer than 3 MiB plus the white space around the list; real
// lists are a few kilobytes. A larger file is refused by its size, unread.
constexpr std::uint64_t kMaxListFileBytes = std::uint64_t{4} * kMaxPageListText;
// The pages drop a card that nests more than 16 levels (the card itself is the
// first), so the list with its cards nests at most one more.
constexpr std::size_t kMaxListDepth = 17;

// Parses without building a value, so no depth can overflow it, and stops at the
// first array or object opened deeper than the pages read.
class ListChecker final : public platform::Json::json_sax_t {
public:
    using Json = platform::Json;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(Json::number_integer_t) override { return true; }
    bool number_unsigned(Json::number_unsigned_t) override { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) override { return true; }
    bool string(Json::string_t&) override { return true; }
    bool binary(Json::binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(Json::string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

private:
    bool open() { return ++depth_ <= kMaxListDepth; }
    bool close() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
};

bool is_json_list(std::string_view text) {
    // The parser takes a NUL for the end of its input: a list followed by NULs
    // would pass, where the pages refuse the whole text.
    if (!platform::is_valid_utf8(text) || text.front() != '[' || text.find('\0') != std::string_view::npos) {
        return false;
    }
    ListChecker checker;
    return platform::Json::sax_parse(text, &checker);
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
    auto content = platform::read_regular_file(*path, kMaxListFileBytes);
    if (!content) return keep_for_set_aside(*path, "cannot be read: " + content.error());
    std::string text(platform::trim(content.value()));
    if (text.empty()) return;
    if (!is_json_list(text)) return keep_for_set_aside(*path, "is not a JSON list the pages read");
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

// A list that cannot be written is not taken: the shared copy and every window
// keep the list as saved, and the page that sent it is told why.
Status vdr_crafting_tracked_set(platform::App& app, const std::string& json) {
    std::string text = platform::trim(json).empty() ? std::string("[]") : json;
    if (Status s = persist_crafting_tracked(text); !s) return s;
    TrackedCardsJson.write([&](std::string& v) { v = text; });
    broadcast_crafting_tracked(app, text);
    return ok_status();
}

Result<platform::Json> vdr_crafting_tracked_get() { return platform::Json(crafting_tracked_json()); }

// Save tells the user whether the file was written, so a failed write is
// reported rather than answered as success.
Status vdr_crafting_tracked_persist() { return persist_crafting_tracked(crafting_tracked_json()); }

}  // namespace vdr::overlay
