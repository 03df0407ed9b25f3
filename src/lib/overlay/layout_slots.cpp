/*
 * Validates percent slots and keeps one per layout kind in LayoutRecord. JSON passes through
 * parse_layout_slot before set_layout_slot stores it, and layout_slot_for hands it to placement.
 * Only the status path and the lookup depend on LAYOUT_ACTIVE; a direct set does not.
 */
#include "lib/overlay/layout_slots.hpp"

#include <algorithm>
#include <cmath>

#include "lib/overlay/window_descriptor.hpp"

namespace vdr::overlay {

namespace {

// The kinds are the windows' own: a slot for anything else has no window to place.
bool is_layout_kind(std::string_view kind) {
    // A window without a layout kind has an empty one, which would otherwise match here.
    if (kind.empty()) return false;
    return std::ranges::any_of(overlay_windows(), [kind](const OverlayWindow* w) { return w->layout_kind == kind; });
}

std::optional<double> finite_number(const platform::Json& value, const char* key) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_number()) return std::nullopt;
    const double n = it->get<double>();
    // Clamping would pass NaN through and turn infinity into 92.
    if (!std::isfinite(n)) return std::nullopt;
    return n;
}

}  // namespace

std::optional<LayoutSlot> parse_layout_slot(const platform::Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto x = finite_number(value, "xPct");
    auto y = finite_number(value, "yPct");
    if (!x || !y) return std::nullopt;
    // An xPct of 120 becomes 92, and -5 becomes 0.
    return LayoutSlot{std::clamp(*x, 0.0, 92.0), std::clamp(*y, 0.0, 92.0)};
}

void store_layout_slot(std::string_view kind, const platform::Json& status) {
    if (!LAYOUT_ACTIVE.load() || !status.is_object()) return;
    auto it = status.find("layout");
    if (it == status.end()) return;
    if (auto slot = parse_layout_slot(*it)) set_layout_slot(kind, *slot);
}

void set_layout_slot(std::string_view kind, const LayoutSlot& slot) {
    if (!is_layout_kind(kind)) return;
    LayoutRecord.write([&](LayoutSlots& slots) { slots.insert_or_assign(std::string(kind), slot); });
}

std::optional<LayoutSlot> layout_slot_for(std::string_view kind) {
    if (!LAYOUT_ACTIVE.load()) return std::nullopt;
    // The lookup works on a local copy, so a later write can't invalidate the iterator.
    const LayoutSlots slots = LayoutRecord.read(LayoutSlots{});
    const auto it = slots.find(kind);
    if (it == slots.end()) return std::nullopt;
    return it->second;
}

}  // namespace vdr::overlay
