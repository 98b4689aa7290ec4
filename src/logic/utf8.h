// UTF-8 text as the stored files and the name entry use it.
#pragma once

#include <cstddef>
#include <string>

namespace shardfall {

// UTF-8 of a list of code points; a value that is no Unicode scalar value
// (a surrogate or above U+10FFFF) becomes U+FFFD.
std::string runesToUtf8(const std::u32string& runes);
// Appends the UTF-8 of one code point (U+FFFD for a non-scalar value).
void appendUtf8(std::string& out, char32_t cp);
// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD (one replacement per bad byte).
std::string validUtf8(const std::string& text);
// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when the
// byte there does not start one. Overlong forms, surrogates and code points
// above U+10FFFF are not well-formed.
size_t utf8SequenceLength(const std::string& text, size_t i);
// Number of code points in well-formed UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace shardfall
