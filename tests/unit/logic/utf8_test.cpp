// The one UTF-8 decoder: code points, and one U+FFFD for every bad byte.
#include <gtest/gtest.h>

#include <string>

#include "logic/core/utf8.h"

using namespace shardfall;

namespace {

// Every code point of `text`, read one after the other.
std::u32string decodeAll(const std::string& text) {
    std::u32string out;
    // The loop has no step of its own: nextCodePoint takes i by reference and moves it past what
    // it read, so both checks below compare i after the call.
    for (size_t i = 0; i < text.size();) {
        const size_t before = i;
        out += nextCodePoint(text, i);
        EXPECT_GT(i, before) << "no progress";
        EXPECT_LE(i, text.size()) << "read past the end";
    }
    return out;
}

// Stands in the tables once for each byte that cannot be decoded, not once for each broken
// sequence.
constexpr char32_t R = 0xFFFD;

// After a bad byte decoding resumes at the very next one, so F0 C3 A9 gives one replacement for F0
// and then U+00E9 from the intact pair.
TEST(Utf8, NextCodePointReadsSequencesAndReplacesBadBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::u32string codePoints;
    };
    // Texts holding a NUL need an explicit length, since a plain literal would end there. "\xFF"
    // "b" is split because b is a hex digit and would join the escape.
    const Case cases[] = {
        {"empty", "", U""},
        {"ASCII", "AZ -09", U"AZ -09"},
        {"NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"two bytes", "\xC3\xA9", U"\u00e9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20ac"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"U+FFFD itself", "\xEF\xBF\xBD", std::u32string(1, R)},
        {"mixed", "a\xC3\xA9\xE2\x82\xAC" "z", U"a\u00e9\u20acz"},
        {"lone continuation byte", "\x80", std::u32string(1, R)},
        {"byte never in UTF-8", "a\xFF" "b", std::u32string{'a', R, 'b'}},
        {"overlong two bytes", "\xC0\x80", std::u32string(2, R)},
        {"overlong three bytes", "\xE0\x80\xAF", std::u32string(3, R)},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::u32string(4, R)},
        {"surrogate", "\xED\xA0\x80", std::u32string(3, R)},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::u32string(4, R)},
        {"lead above F4", "\xF5\x80\x80\x80", std::u32string(4, R)},
        {"cut short at the end", "\xE2\x82", std::u32string(2, R)},
        {"lead alone at the end", "A\xC3", std::u32string{'A', R}},
        {"cut short before ASCII", "\xE2\x82<", std::u32string{R, R, '<'}},
        {"four-byte lead before a two-byte character", "\xF0\xC3\xA9", std::u32string{R, 0xE9}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.text), c.codePoints) << c.what;
}

TEST(Utf8, EveryScalarValueSurvivesTheRoundTrip) {
    // Both sides of each change in encoded length (0x7F/0x80, 0x7FF/0x800, 0xFFFF/0x10000) and of
    // the surrogate gap, which holds no scalar values.
    const std::u32string edges = {0x0,    0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                                  0xE000, 0xFFFD, 0xFFFF, 0x10000, 0xFFFFF, 0x10FFFF};
    for (char32_t cp : edges) {
        const std::string text = runesToUtf8(std::u32string(1, cp));
        size_t i = 0;
        EXPECT_EQ(nextCodePoint(text, i), cp) << std::hex << static_cast<uint32_t>(cp);
        // For U+FFFD the value alone proves little, as a bad byte yields it too; i at 3 shows the
        // whole sequence was read.
        EXPECT_EQ(i, text.size()) << std::hex << static_cast<uint32_t>(cp);
    }
}

TEST(Utf8, LengthCountsCodePointsAndBadBytes) {
    struct Case {
        std::string text;
        size_t length;
    };
    // Broken sequences count by the byte: ED A0 80 makes three, and the "!" after it the fourth.
    const Case cases[] = {
        {"", 0},           {"abc", 3},          {"\xC3\xA4\xC3\xB6\xC3\xBC", 3}, {"\xF0\x9F\x98\x80", 1},
        {"\x80", 1},       {"\xC0\x80", 2},     {"A\xE2\x82", 3},                {"\xED\xA0\x80!", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8Length(c.text), c.length) << c.text;
}

}  // namespace
