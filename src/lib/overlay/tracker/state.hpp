#pragma once
// The tracker's process-wide flag and the tracked cards (the rules of state.hpp hold).
#include <atomic>
#include <string>

#include "lib/overlay/guarded.hpp"

namespace vdr::overlay {

inline std::atomic<bool> CRAFTING_TRACKED_VISIBLE{false};
// The tracked-cards JSON text as last set or loaded, never parsed here.
inline Guarded<std::string> TrackedCardsJson{std::string()};

}  // namespace vdr::overlay
