// Writing the game's JSON files: their strings, written in one place. (The
// numbers and booleans of the settings files need no care.)
#pragma once

#include <string>

namespace shardfall {

enum class JsonEscapes {
    Standard,
    // Besides: <, > and & and the line and paragraph separators U+2028 and
    // U+2029 as \u escapes, so that the file can be pasted into a web page
    // or a script as it is.
    PasteSafe,
};

// `text` as a JSON string, quotes included. `"` and `\` are escaped, and so
// is every control character (U+0000 to U+001F: \b, \f, \n, \r, \t, the
// others as \u00xx); every byte that is not part of well-formed UTF-8 is
// written as U+FFFD (its raw UTF-8), one for each such byte. Everything
// else stays as it is, raw UTF-8.
std::string JsonString(const std::string& text, JsonEscapes escapes = JsonEscapes::Standard);

}  // namespace shardfall
