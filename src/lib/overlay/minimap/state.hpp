#pragma once
// The mini map's process-wide flag and record (the rules of state.hpp hold).
#include <atomic>

#include "lib/overlay/guarded.hpp"

namespace vdr::overlay {

inline std::atomic<bool> MAP_VISIBLE{false};
inline Guarded<double> MapScale{1.0};

}  // namespace vdr::overlay
