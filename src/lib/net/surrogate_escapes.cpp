/*
 * Walks the text once, tracking whether it is inside a string, and copies it in runs: only a lone
 * surrogate escape ends a run and puts the substitute in its place. Without one, the final append
 * copies the whole input.
 */
#include "lib/net/surrogate_escapes.hpp"

#include <optional>

namespace vdr::net {
namespace {

constexpr std::size_t kEscapeBytes = 6;  // "\uXXXX"

// The code unit of the "\uXXXX" escape at `at`, or none when there is none.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
    // The length is tested first, so `at` may lie at or past the end, as it does after a high
    // surrogate that closes the text.
    if (text.size() < at + kEscapeBytes || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (const char c : text.substr(at + 2, 4)) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        // "D83D" goes 13, 216, 3459, 55357, which is 0xD83D.
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string replace_lone_surrogate_escapes(std::string_view json_text) {
    std::string out;
    out.reserve(json_text.size());
    std::size_t copied = 0;  // json_text before this is in out
    bool in_string = false;
    for (std::size_t i = 0; i < json_text.size();) {
        const char c = json_text[i];
        if (c == '"') in_string = !in_string;
        if (!in_string || c != '\\') {
            ++i;
            continue;
        }
        const auto unit = escaped_unit(json_text, i);
        if (!unit) {
            // Skipping both characters keeps an escaped quote from ending the string, and the
            // second backslash of an escaped pair from starting a new escape.
            i += 2;  // any other escape, its escaped character included
            continue;
        }
        if (is_high_surrogate(*unit)) {
            const auto next = escaped_unit(json_text, i + kEscapeBytes);
            // When no low one follows, only the first escape is replaced and the next is judged on
            // its own.
            if (next && is_low_surrogate(*next)) {
                i += 2 * kEscapeBytes;
                continue;
            }
        }
        if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) {
            out.append(json_text.substr(copied, i - copied));
            out += "\\uFFFD";
            copied = i + kEscapeBytes;
        }
        i += kEscapeBytes;
    }
    out.append(json_text.substr(copied));
    return out;
}

}  // namespace vdr::net
