/*
 * Tests a member's type before its value, so the string "true" or the number 1 reads as false.
 */
#include "lib/overlay/status_fields.hpp"

namespace vdr::overlay {

bool is_json_true(const platform::Json& status, const char* key) {
    if (!status.is_object()) return false;
    auto it = status.find(key);
    return it != status.end() && it->is_boolean() && it->get<bool>();
}

bool status_is_visible(const platform::Json& status) { return is_json_true(status, "visible"); }

}  // namespace vdr::overlay
