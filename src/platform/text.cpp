#include "platform/text.hpp"

#include <glib.h>

namespace vdr::platform {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the well-formed UTF-8 sequence at the start of text and its code
// point; for a malformed start, the length of its maximal subpart (at least 1)
// and kInvalid. Bounding the second byte rules out overlong forms, surrogates
// and code points above U+10FFFF.
std::size_t decode(std::string_view text, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        out = kInvalid;
        return 1;
    }
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= text.size()) {
            out = kInvalid;
            return i;
        }
        const auto b = static_cast<unsigned char>(text[i]);
        const unsigned char min = i == 1 ? lo : 0x80;
        const unsigned char max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            out = kInvalid;
            return i;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    out = cp;
    return len;
}

}  // namespace

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        const std::size_t n = decode(text.substr(i), c);
        if (c == kInvalid || !is_white_space(c)) break;
        i += n;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    // Decoded from the front: only a forward reading finds the sequence
    // boundaries that invalid bytes leave.
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        i += decode(text.substr(i), c);
        if (c == kInvalid || !is_white_space(c)) end = i;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        i += decode(text.substr(i), c);
        if (c == kInvalid) return false;
    }
    return true;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        i += decode(text.substr(i), c);
        units += c != kInvalid && c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::optional<std::string> unicode_lower(std::string_view utf8) {
    // Per character, the simple mapping equals the full one except for U+0130,
    // which becomes "i" and a combining dot; the only other difference, a
    // word-final sigma, is Greek and never part of what callers compare.
    // GLib's string functions stop at NUL and follow the locale, so only its
    // per-character mapping is used.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += decode(utf8.substr(i), c);
        if (c == kInvalid) return std::nullopt;
        if (c == 0x130) {
            out += "i\xCC\x87";
            continue;
        }
        char buf[6];
        out.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(g_unichar_tolower(c), buf)));
    }
    return out;
}

std::string utf8_lossy(std::string_view bytes) {
    // One U+FFFD per maximal invalid subpart, as Unicode recommends; NUL bytes stay
    // (GLib's g_utf8_make_valid would replace them and split broken sequences).
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        const std::size_t n = decode(bytes.substr(i), c);
        if (c == kInvalid) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(i, n));
        }
        i += n;
    }
    return out;
}

bool has_control_char(std::string_view text) {
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

}  // namespace vdr::platform
