/*
 * Checks strict UTF-8 decoding and the escaping of invalid bytes. Validation and decoding run over
 * the same table, so the two must agree on each row.
 */
#include "engine/platform/Utf8.h"

#include <gtest/gtest.h>

using namespace zelvar;

TEST(Utf8, ValidationAndDecoding) {
    // Overlong rows spell a value in more bytes than it needs: C1 BF would give U+007F, which fits
    // in one byte.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},         // é
        {"\xEF\xBF\xBF", true},     // U+FFFF
        {"\xF0\x9F\x9A\x80", true}, // U+1F680
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"\x80", false},
        {"\xC3", false},
        {"\xC1\xBF", false},         // overlong
        {"\xE0\x9F\xBF", false},     // overlong
        {"\xF0\x8F\xBF\xBF", false}, // overlong
        {"\xED\xBF\xBF", false},     // surrogate
        {"\xF8\x88\x80\x80\x80", false},
        {"ok\xC3(", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(Utf8::isValid(text), valid) << text;
        EXPECT_EQ(Utf8::decode(text).has_value(), valid) << text;
    }
    EXPECT_EQ(Utf8::decode("a\xC3\xA9\xF0\x9F\x9A\x80"), std::u32string(U"a\u00e9\U0001F680"));
}

TEST(Utf8, EscapeInvalidKeepsValidText) {
    EXPECT_EQ(Utf8::escapeInvalid("a\xC3\xA9z"), "a\xC3\xA9z");
    EXPECT_EQ(Utf8::escapeInvalid("a\xFF" "b\xC3"), "a\\xFFb\\xC3");
    // A cut-off character, a surrogate and a lone lead byte in a row; the escaped text must itself
    // be valid.
    EXPECT_TRUE(Utf8::isValid(Utf8::escapeInvalid("\xE7\x81\xED\xA0\x80\xC0")));
}
