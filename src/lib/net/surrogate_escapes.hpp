#pragma once
// The trading service's texts may carry "\uD800"-style escapes that name half of
// a UTF-16 pair, which the JSON reader refuses along with the whole reply.
#include <string>
#include <string_view>

namespace vdr::net {

// The JSON text with every "\u" escape of an unpaired surrogate (D800 to DFFF,
// inside a string) written as "\uFFFD"; a high surrogate escape directly followed
// by a low one is a pair and stays. Everything else, text that is not JSON
// included, is copied as it is.
std::string replace_lone_surrogate_escapes(std::string_view json_text);

}  // namespace vdr::net
