#pragma once
// The tracked recipes' one shared copy: the pages' JSON text, kept unparsed,
// mirrored in "crafting-tracked.json" under the per-user data folder and sent to
// every window that shows it.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/result.hpp"

namespace vdr::overlay {

// "<local data folder>/com.tenmark.voidreach-overlays/crafting-tracked.json".
std::optional<std::filesystem::path> crafting_tracked_path();

void load_crafting_tracked();
std::string crafting_tracked_json();
void broadcast_crafting_tracked(platform::App& app, const std::string& text);
// Replaces the file whole; the failure carries the system's error text.
Status persist_crafting_tracked(const std::string& text);

}  // namespace vdr::overlay
