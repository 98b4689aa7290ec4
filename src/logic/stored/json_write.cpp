#include "logic/stored/json_write.h"

#include <nlohmann/json.hpp>

#include "logic/core/utf8.h"

namespace shardfall {

namespace {

// The text with every bad byte as U+FFFD, as the game's one decoder reads it.
std::string wellFormed(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) appendUtf8(out, nextCodePoint(text, i));
    return out;
}

}  // namespace

std::string JsonString(const std::string& text, JsonEscapes escapes) {
    // The JSON library writes the standard escapes (control characters in
    // lower-case hex) and leaves the rest raw; the text it gets is
    // well-formed, so it has nothing to replace.
    const std::string standard =
        nlohmann::json(wellFormed(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (escapes == JsonEscapes::Standard) return standard;
    // An escape the library wrote holds none of these characters, so each
    // one met is one of the text's.
    std::string out;
    out.reserve(standard.size());
    for (size_t i = 0; i < standard.size(); i++) {
        const char c = standard[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (c == '\xE2' && i + 2 < standard.size() && standard[i + 1] == '\x80' &&
                   (standard[i + 2] == '\xA8' || standard[i + 2] == '\xA9')) {
            out += standard[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace shardfall
