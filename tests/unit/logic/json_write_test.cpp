// The one writer of the stored files' strings: every control character
// escaped, bad bytes as U+FFFD, and the paste-safe escapes of the table.
#include <gtest/gtest.h>

#include <string>

#include "logic/stored/json_read.h"
#include "logic/stored/json_write.h"

using namespace shardfall;

// Checks the JSON string writer in both escape modes: first against literal expected texts, then
// by passing its output through ParseJson and comparing the result with the input.
TEST(JsonString, EscapesWhatJsonCannotHoldRaw) {
    // One U+FFFD stands for one bad byte, not for one bad sequence: \xFF\xC0\x80 gives three, and
    // the cut-off \xE2\x80 gives two.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text, standard, pasteSafe;
    } cases[] = {
        {"Left Ctrl", "\"Left Ctrl\"", "\"Left Ctrl\""},
        {"\"\\/", R"("\"\\/")", R"("\"\\/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")", R"("\u0000\u0001\u001b\u001f")"},
        {"\x7f \xC2\xA0 \xF0\x9F\x98\x80", "\"\x7f \xC2\xA0 \xF0\x9F\x98\x80\"", "\"\x7f \xC2\xA0 \xF0\x9F\x98\x80\""},
        {"<&>", "\"<&>\"", R"("\u003c\u0026\u003e")"},
        {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA7", "\"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA7\"",
         "\"\\u2028\\u2029\xE2\x80\xA7\""},
        {"a\xFF\xC0\x80" "b", "\"a" + fffd + fffd + fffd + "b\"", "\"a" + fffd + fffd + fffd + "b\""},
        {"\xE2\x80", "\"" + fffd + fffd + "\"", "\"" + fffd + fffd + "\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.standard) << c.text;
        EXPECT_EQ(JsonString(c.text, JsonEscapes::PasteSafe), c.pasteSafe) << c.text;
    }
}

TEST(JsonString, EveryCharacterBelowBlankReadsBack) {
    for (int c = 0; c < 0x20; c++) {
        // The letters on both sides show that nothing is cut off at the character, which matters
        // for NUL.
        const std::string text = "x" + std::string(1, static_cast<char>(c)) + "y";
        for (const JsonEscapes e : {JsonEscapes::Standard, JsonEscapes::PasteSafe}) {
            const std::string written = JsonString(text, e);
            // Where char is signed, bytes from 0x80 up would compare as negative without the cast.
            for (const char w : written) EXPECT_GE(static_cast<unsigned char>(w), 0x20) << c;
            auto back = ParseJson(written, kJsonFileLimits);
            // ASSERT, because the next line reads the parsed value.
            ASSERT_TRUE(back.ok()) << c;
            EXPECT_EQ(back->string, text) << c;
        }
    }
}
