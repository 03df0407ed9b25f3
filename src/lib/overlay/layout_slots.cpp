#include "lib/overlay/layout_slots.hpp"

#include <algorithm>
#include <cmath>

namespace vdr::overlay {

namespace {

using SlotMember = std::optional<LayoutSlot> LayoutSlots::*;

SlotMember member_of(std::string_view kind) {
    if (kind == "hud") return &LayoutSlots::hud;
    if (kind == "crafting") return &LayoutSlots::crafting;
    if (kind == "tracker") return &LayoutSlots::tracker;
    if (kind == "minimap") return &LayoutSlots::minimap;
    return nullptr;
}

std::optional<double> finite_number(const platform::Json& value, const char* key) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_number()) return std::nullopt;
    const double n = it->get<double>();
    if (!std::isfinite(n)) return std::nullopt;
    return n;
}

}  // namespace

std::optional<LayoutSlot> parse_layout_slot(const platform::Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto x = finite_number(value, "xPct");
    auto y = finite_number(value, "yPct");
    if (!x || !y) return std::nullopt;
    return LayoutSlot{std::clamp(*x, 0.0, 92.0), std::clamp(*y, 0.0, 92.0)};
}

void store_layout_slot(std::string_view kind, const platform::Json& status) {
    if (!LAYOUT_ACTIVE.load() || !status.is_object()) return;
    auto it = status.find("layout");
    if (it == status.end()) return;
    if (auto slot = parse_layout_slot(*it)) set_layout_slot(kind, *slot);
}

void set_layout_slot(std::string_view kind, const LayoutSlot& slot) {
    SlotMember member = member_of(kind);
    if (!member) return;
    LayoutRecord.write([&](LayoutSlots& slots) { slots.*member = slot; });
}

std::optional<LayoutSlot> layout_slot_for(std::string_view kind) {
    if (!LAYOUT_ACTIVE.load()) return std::nullopt;
    SlotMember member = member_of(kind);
    if (!member) return std::nullopt;
    return LayoutRecord.read(LayoutSlots{}).*member;
}

}  // namespace vdr::overlay
