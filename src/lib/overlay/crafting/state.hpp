#pragma once
// The recipe window's stored position (the rules of state.hpp hold).
#include <cstdint>

#include "lib/overlay/guarded.hpp"

namespace vdr::overlay {

struct CraftingPositionValue {
    std::int32_t x = 0;
    bool custom = false;
    std::int32_t y = 0;
};

inline Guarded<CraftingPositionValue> CraftingPosition{CraftingPositionValue{}};

}  // namespace vdr::overlay
