#pragma once
// The overlay side's process-wide flags and records. Flags are one-byte atomics,
// written with sequentially consistent stores and read with loads. Each record
// has its own lock with a poisoned mark (guarded.hpp); no code holds two of them
// at once or holds one across a window operation, a wait or a sleep.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/overlay/guarded.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

inline std::atomic<bool> HUD_VISIBLE{false};
inline std::atomic<bool> HUD_FORCE_LATCH{false};
inline std::atomic<bool> HUD_INTERACTIVE{false};
inline std::atomic<bool> HUD_TEXT_INPUT{false};
inline std::atomic<bool> HUD_CREATE_IN_FLIGHT{false};
inline std::atomic<bool> MAP_VISIBLE{false};
inline std::atomic<bool> CRAFTING_TRACKED_VISIBLE{false};
inline std::atomic<bool> LAYOUT_ACTIVE{false};

// The hides and teardowns of one overlay, counted. Delayed work remembers the
// count it was started under and does nothing once a hide came, so a hide that
// follows a show always wins over the show's pending steps, while a later show
// keeps every step of an earlier one.
class RequestGeneration {
public:
    std::uint64_t bump() { return ++count_; }
    std::uint64_t current() const { return count_.load(); }
    bool is_current(std::uint64_t generation) const { return count_.load() == generation; }

private:
    std::atomic<std::uint64_t> count_{0};
};

inline RequestGeneration HUD_GENERATION;

// ---- records ----

inline constexpr const char* kDefaultHudAnchor = "right-middle";

struct HudPlacementValue {
    std::string anchor = kDefaultHudAnchor;  // always one of the seven anchor names
    bool compact = false;
    double scale = 1.0;                      // always finite, within 0.7..1.6
};

// A percent slot of the layout editor, each coordinate within 0..92.
struct LayoutSlot {
    double x_pct = 0;
    double y_pct = 0;
    bool operator==(const LayoutSlot&) const = default;
};

struct LayoutSlots {
    std::optional<LayoutSlot> hud;
    std::optional<LayoutSlot> crafting;
    std::optional<LayoutSlot> tracker;
    std::optional<LayoutSlot> minimap;
};

struct CraftingPositionValue {
    std::int32_t x = 0;
    bool custom = false;
    std::int32_t y = 0;
};

inline Guarded<HudPlacementValue> HudPlacement{HudPlacementValue{}};
// The rectangle last applied to the Ops HUD natively, in physical pixels.
inline Guarded<std::optional<native::Rect>> LastHudRect{std::nullopt};
inline Guarded<LayoutSlots> LayoutRecord{LayoutSlots{}};
inline Guarded<double> MapScale{1.0};
inline Guarded<CraftingPositionValue> CraftingPosition{CraftingPositionValue{}};
// The tracked-cards JSON text as last set or loaded, never parsed here.
inline Guarded<std::string> TrackedCardsJson{std::string()};

}  // namespace vdr::overlay
