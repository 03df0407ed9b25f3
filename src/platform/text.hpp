#pragma once
// Text helpers over UTF-8, for what arrives from pages, windows and outside
// servers.
#include <optional>
#include <string>
#include <string_view>

namespace vdr::platform {

// Removes Unicode white space (the White_Space property) from the ends; a byte
// that does not decode counts as text.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
// NUL is a character like any other.
bool is_valid_utf8(std::string_view text);

// The length a page's script gives the text: UTF-16 code units, a character
// beyond U+FFFF counting two and each invalid subpart one (its U+FFFD).
std::size_t utf16_length(std::string_view text);

// Lower-cases the ASCII letters A to Z only; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// Full Unicode lower-casing, the same in every locale (so "\u212A" becomes "k"
// and a Turkish locale leaves the "I" of "VOIDREACH" a plain "i"). NUL bytes
// pass through. None for bytes that are not UTF-8.
std::optional<std::string> unicode_lower(std::string_view utf8);

// Bytes as UTF-8 text, each maximal invalid subpart replaced by U+FFFD; NUL
// bytes stay.
std::string utf8_lossy(std::string_view bytes);

// True when a byte is below 0x20 or is 0x7F: such text cannot be placed in a
// request line or header without changing what is sent.
bool has_control_char(std::string_view text);

}  // namespace vdr::platform
