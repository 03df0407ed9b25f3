#pragma once
// Members of an overlay status as the native side reads them: a member counts
// only with exactly the JSON type it must have; anything else reads as absent.
#include "platform/app.hpp"

namespace vdr::overlay {

// The member is the JSON value true (a status that is not an object has none).
bool is_json_true(const platform::Json& status, const char* key);

// Whether the status's `visible` member is the JSON value true; any other value,
// none, or a status that is not an object means hidden. The one reader of it for
// every overlay.
bool status_is_visible(const platform::Json& status);

}  // namespace vdr::overlay
