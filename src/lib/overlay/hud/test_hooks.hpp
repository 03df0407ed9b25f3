#pragma once
// A seam for tests: runs just before a HUD build claims HUD_CREATE_IN_FLIGHT, so
// a test can stand in for a concurrent builder. Empty in the program.
#include <functional>

namespace vdr::overlay::test_hooks {

inline std::function<void()> before_hud_build_claim;

}  // namespace vdr::overlay::test_hooks
