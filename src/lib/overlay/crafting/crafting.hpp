#pragma once
// The recipe window's steps built so far.
#include <optional>

#include "platform/native.hpp"

namespace vdr::overlay {

// The screen rectangle of the largest "Crafting Recipes" window, shown or not.
std::optional<native::Rect> crafting_window_rect();

}  // namespace vdr::overlay
