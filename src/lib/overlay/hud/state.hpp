#pragma once
// The Ops HUD's process-wide flags and records (the rules of state.hpp hold).
#include <atomic>
#include <optional>
#include <string>

#include "lib/overlay/anchors.hpp"
#include "lib/overlay/guarded.hpp"
#include "lib/overlay/request_generation.hpp"
#include "platform/native.hpp"

namespace vdr::overlay {

inline std::atomic<bool> HUD_VISIBLE{false};
inline std::atomic<bool> HUD_FORCE_LATCH{false};
inline std::atomic<bool> HUD_INTERACTIVE{false};
inline std::atomic<bool> HUD_TEXT_INPUT{false};
inline std::atomic<bool> HUD_CREATE_IN_FLIGHT{false};

inline RequestGeneration HUD_GENERATION;

struct HudPlacementValue {
    std::string anchor = kDefaultAnchor;  // always one of the seven anchor names
    bool compact = false;
    double scale = 1.0;                      // always finite, within 0.7..1.6
};

inline Guarded<HudPlacementValue> HudPlacement{HudPlacementValue{}};
// The rectangle last applied to the Ops HUD natively, in physical pixels.
inline Guarded<std::optional<native::Rect>> LastHudRect{std::nullopt};

}  // namespace vdr::overlay
