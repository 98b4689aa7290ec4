/*
 * Encodes code points as UTF-8 and checks byte strings against strict lead and continuation
 * ranges. All encoding goes through appendUtf8, which validUtf8 also uses to write its
 * replacements, while utf8SequenceLength decides which bytes validUtf8 may copy unchanged. No
 * state is kept between calls.
 */
#include "utf8.h"

namespace shardfall {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+20AC gives 0xE0 | 2 = 0xE2, then 0x80 | 0x02 = 0x82, then 0x80 | 0x2C =
        // 0xAC.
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
    // A position past the end reads as 0x100, which lies outside every range tested below, so a
    // sequence cut off by the end of the text yields 0 without separate length checks.
    auto at = [&](size_t k) -> unsigned { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned b0 = at(i);
    if (b0 < 0x80) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(at(i + 1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
        // After 0xE0, a second byte below 0xA0 would be an overlong form; after 0xED, one above
        // 0x9F would encode a surrogate.
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
        return in(at(i + 1), lo, hi) && in(at(i + 2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(b0, 0xF0, 0xF4)) {
        // After 0xF0, a second byte below 0x90 would be overlong; after 0xF4, one above 0x8F would
        // exceed U+10FFFF.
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

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            appendUtf8(out, 0xFFFD);
            // Stepping one byte retests the next as a possible start: E2 82 41 becomes two U+FFFD
            // and then "A".
            i += 1;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

size_t utf8Length(const std::string& text) {
    size_t n = 0;
    // Counts the bytes that are not continuations (10xxxxxx): E2 82 AC 41 counts 2.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) n++;
    return n;
}

}  // namespace shardfall
