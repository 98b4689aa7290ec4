/*
 * Encodes code points as UTF-8 and decodes them again, replacing bad input with U+FFFD instead of
 * failing. For decoding, utf8SequenceLength alone judges what is well-formed; nextCodePoint relies
 * on its length to find the payload bits, and utf8Length counts by stepping nextCodePoint, so
 * counting and reading agree on malformed text too. For encoding, runesToUtf8 passes each code
 * point through appendUtf8.
 */
#include "logic/core/utf8.h"

namespace shardfall {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9, for example, gives 0xC3 (0xC0 | 3) and then 0xA9 (0x80 | 0x29).
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t utf8SequenceLength(const std::string& text, size_t i) {
    // Past the end this yields 0x100, which lies outside every byte range tested below, so a
    // sequence cut off by the end of the text fails without separate bounds checks.
    auto at = [&](size_t k) -> unsigned { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned b0 = at(i);
    if (b0 < 0x80) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(at(i + 1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would encode a surrogate.
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
        return in(at(i + 1), lo, hi) && in(at(i + 2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return in(at(i + 1), lo, hi) && in(at(i + 2), 0x80, 0xBF) && in(at(i + 3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

std::string runesToUtf8(const std::u32string& runes) {
    std::string out;
    for (char32_t r : runes) appendUtf8(out, r);
    return out;
}

char32_t nextCodePoint(const std::string& text, size_t& i) {
    const size_t length = utf8SequenceLength(text, i);
    if (length == 0) {
        i += 1;
        return 0xFFFD;
    }
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's payload bits, then six bits from each continuation byte.
    char32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
    // E2 82 AC: the lead leaves 0x2, then 0x82, then 0x20AC.
    for (size_t k = 1; k < length; k++) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    i += length;
    return cp;
}

size_t utf8Length(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); n++) nextCodePoint(text, i);
    return n;
}

}  // namespace shardfall
