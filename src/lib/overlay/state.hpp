#pragma once
// The layout's own process-wide state; each window keeps its own in its folder
// (<window>/state.hpp). Flags are one-byte atomics, written with sequentially
// consistent stores and read with loads. Each record has its own lock with a
// poisoned mark (guarded.hpp); no code holds two of them at once or holds one
// across a window operation, a wait or a sleep.
#include <atomic>
#include <map>
#include <optional>
#include <string>

#include "lib/overlay/guarded.hpp"

namespace vdr::overlay {

inline std::atomic<bool> LAYOUT_ACTIVE{false};

// A percent slot of the layout editor, each coordinate within 0..92.
struct LayoutSlot {
    double x_pct = 0;
    double y_pct = 0;
    bool operator==(const LayoutSlot&) const = default;
};

// The stored slots by the `layout_kind` of the window each belongs to.
using LayoutSlots = std::map<std::string, LayoutSlot, std::less<>>;

inline Guarded<LayoutSlots> LayoutRecord{LayoutSlots{}};

}  // namespace vdr::overlay
