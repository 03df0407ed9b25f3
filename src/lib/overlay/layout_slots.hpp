#pragma once
// The layout editor's percent slots, one per window that names a `layout_kind`
// in its descriptor ("hud", "crafting", "tracker", "minimap"). They are stored and used only while LAYOUT_ACTIVE is
// set; clearing it hides the stored slots without erasing them.
#include <optional>
#include <string_view>

#include "lib/overlay/state.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// {xPct, yPct}: two finite JSON numbers, each clamped to 0..92; none otherwise.
std::optional<LayoutSlot> parse_layout_slot(const platform::Json& value);

// Stores the status's "layout" member as the kind's slot while LAYOUT_ACTIVE;
// an absent or invalid member keeps the stored slot.
void store_layout_slot(std::string_view kind, const platform::Json& status);

// Replaces the kind's slot; an unknown kind stores nothing.
void set_layout_slot(std::string_view kind, const LayoutSlot& slot);

// The kind's stored slot while LAYOUT_ACTIVE; none otherwise.
std::optional<LayoutSlot> layout_slot_for(std::string_view kind);

}  // namespace vdr::overlay
