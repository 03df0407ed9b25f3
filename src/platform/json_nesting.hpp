#pragma once
// JSON from pages and outside servers may nest without bound, while the JSON
// library copies and writes out values recursively, once a level: such text is
// refused before the parser builds anything from it.
#include <cstddef>
#include <string_view>

namespace vdr::platform {

// Whether arrays and objects open more than `limit` levels deep anywhere in the
// text (the outermost array or object is the first level). Brackets inside
// strings do not count. One pass over the characters; text that is not JSON is
// left to the parser to refuse.
bool nests_deeper_than(std::string_view text, std::size_t limit);

}  // namespace vdr::platform
