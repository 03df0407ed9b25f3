/*
 * Runs one table of byte strings through trim, is_valid_utf8, unicode_lower, utf8_lossy and
 * has_control_char, so that the helpers are held to one view of what counts as UTF-8. Validity has
 * no column of its own: it is read from whether a row gives a lowered text. The one-sided trims
 * and ascii_lower are checked by single calls after the table.
 */
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vdr::platform {
namespace {

using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The texts are std::string because a row may hold NUL: the s suffix keeps "A\0B" at three bytes,
// where a plain literal would end at the first NUL.
struct TextCase {
    const char* what;
    std::string text;
    std::string trimmed;
    std::optional<std::string> lowered;  // none exactly when the text is not UTF-8
    // One U+FFFD stands for each maximal subpart: \xED\xA0\x80 gives three, since \xA0 cannot
    // follow \xED, while \xE2\x82 before x gives one.
    std::string lossy;
    bool control;
};

TEST(Text, HelpersAgreeOnWhatIsUtf8) {
    const std::string r = kReplacement;
    const TextCase cases[] = {
        {"empty", "", "", "", "", false},
        {"ASCII white space", "  Voidreach\t\n", "Voidreach", "  voidreach\t\n", "  Voidreach\t\n", true},
        {"Unicode white space", "\xE2\x80\x83 KVL \xE3\x80\x80", "KVL", "\xE2\x80\x83 kvl \xE3\x80\x80",
         "\xE2\x80\x83 KVL \xE3\x80\x80", false},
        {"Kelvin sign lowers to k", "\xE2\x84\xAA", "\xE2\x84\xAA", "k", "\xE2\x84\xAA", false},
        {"U+0130 lowers to i and a combining dot", "VO\xC4\xB0", "VO\xC4\xB0", "voi\xCC\x87", "VO\xC4\xB0",
         false},
        {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80",
         false},
        {"NUL bytes pass through", "A\0B"s, "A\0B"s, "a\0b"s, "A\0B"s, true},
        {"DEL is a control character", "x\x7F", "x\x7F", "x\x7F", "x\x7F", true},
        {"overlong space is no white space", "\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0", std::nullopt,
         r + r + "x" + r + r, false},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", std::nullopt, r + r + r, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", std::nullopt, r + r + r + r, false},
        {"truncated sequence is one maximal subpart", "\xE2\x82x", "\xE2\x82x", std::nullopt, r + "x", false},
        {"white space after a bad byte", " \xFF ", "\xFF", std::nullopt, " " + r + " ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.text), c.trimmed) << c.what;
        EXPECT_EQ(is_valid_utf8(c.text), c.lowered.has_value()) << c.what;
        EXPECT_EQ(unicode_lower(c.text), c.lowered) << c.what;
        EXPECT_EQ(utf8_lossy(c.text), c.lossy) << c.what;
        EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.text))) << c.what;
        EXPECT_EQ(has_control_char(c.text), c.control) << c.what;
    }
    EXPECT_EQ(trim_start(" a "), "a ");
    EXPECT_EQ(trim_end(" a "), " a");
    // Only A to Z change here; unicode_lower turns the same \xC4\xB0 into i and a combining dot.
    EXPECT_EQ(ascii_lower("VOIDREACH \xC4\xB0"), "voidreach \xC4\xB0");
}

}  // namespace
}  // namespace vdr::platform
