// UTF-8 text as the stored files, the name entry and the text faces read it.
// The one decoder of the game: every reader of UTF-8 goes through it.
#pragma once

#include <cstddef>
#include <string>

namespace shardfall {

// UTF-8 of a list of code points; a value that is no Unicode scalar value
// (a surrogate or above U+10FFFF) becomes U+FFFD.
std::string runesToUtf8(const std::u32string& runes);
// Appends the UTF-8 of one code point (U+FFFD for a non-scalar value).
void appendUtf8(std::string& out, char32_t cp);
// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when the
// byte there does not start one. Overlong forms, surrogates and code points
// above U+10FFFF are not well-formed.
size_t utf8SequenceLength(const std::string& text, size_t i);
// The code point at text[i] (i below text.size()), and i moved past it. A
// byte that does not start a well-formed sequence reads as U+FFFD and i moves
// on by that one byte, so every bad byte shows as one replacement character.
char32_t nextCodePoint(const std::string& text, size_t& i);
// Number of code points as nextCodePoint reads them: one per well-formed
// sequence and one per bad byte.
size_t utf8Length(const std::string& text);

}  // namespace shardfall
