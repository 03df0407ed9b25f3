// The nesting count that JSON from pages and servers passes before it is parsed.
#include <string>

#include <gtest/gtest.h>

#include "platform/json_nesting.hpp"

namespace vdr::platform {
namespace {

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonNesting, CountsOpenArraysAndObjectsOutsideStrings) {
    std::string wide = "[";  // many members side by side, two levels
    for (int i = 0; i < 50'000; ++i) wide += "[1],";
    wide += "[]]";
    struct Case {
        std::string text;
        std::size_t limit;
        bool deeper;
    };
    const Case cases[] = {
        {"", 0, false},
        {"1", 0, false},  // a bare value is no level
        {R"("a")", 0, false},
        {"[]", 0, true},
        {"[]", 1, false},
        {"{}", 0, true},
        {"[[]]", 1, true},
        {"[[]]", 2, false},
        {R"({"a":{"b":[1]}})", 2, true},
        {R"({"a":{"b":[1]}})", 3, false},
        {"[[],[],{}]", 2, false},           // closed levels are given back
        {wide, 2, false},
        {nested(512), 512, false},
        {nested(513), 512, true},
        {std::string(100'000, '['), 512, true},  // never closed
        {"]]][[[", 2, true},                // closers before any opener lend no levels
        {R"(["[[[["])", 1, false},          // brackets in a string
        {R"({"{{[[":1})", 1, false},        // and in a key
        {R"(["\"[[["])", 1, false},         // an escaped quote does not end the string
        {R"(["\\",[[]]])", 2, true},        // an escaped backslash does not hide the quote after it
        {R"(["\\\"[["])", 1, false},        // a backslash, then an escaped quote
        {R"(["\u005b\u005b"])", 1, false},  // escapes stay text
        {R"(["[[[[)", 1, false},            // a string left open: the rest is text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper)
            << c.text.substr(0, 40) << " (" << c.text.size() << " bytes), limit " << c.limit;
    }
}

}  // namespace
}  // namespace vdr::platform
