// Reading the game's JSON files (the highscore table, the sound and window
// settings, the ship's outline): within limits, without exceptions, with one rule for keys.
//
// Before parsing, a document larger than its limit is refused, every byte
// that is not part of well-formed UTF-8 becomes U+FFFD, and an escaped lone
// surrogate (\ud800 without its partner) becomes \ufffd: a damaged name is
// read as U+FFFD instead of spoiling the whole file. Arrays and objects
// nested deeper than the limit are refused while parsing, before they cost
// time or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logic/core/result.h"

namespace shardfall {

struct JsonLimits {
    size_t maxBytes;  // a longer document is refused unread
    int maxDepth;     // arrays and objects inside each other; the outermost counts 1
};

// The limits of every file the game reads as JSON: each is a few hundred
// bytes when the game wrote it.
inline constexpr JsonLimits kJsonFileLimits{1 << 20, 64};

struct JsonMember;

// A parsed value. Objects keep every member in document order, duplicates
// included.
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;       // every number, as the nearest double
    bool isInteger = false;  // written without fraction or exponent, and fits `integer`
    int64_t integer = 0;
    std::string string;               // UTF-8
    std::vector<JsonValue> items;     // array elements
    std::vector<JsonMember> members;  // object members

    const char* kindName() const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Parses one whole document (a UTF-8 byte order mark before it is skipped).
// The error's text says what is wrong and where.
Result<JsonValue> ParseJson(const std::string& document, const JsonLimits& limits);

// What a member must hold. `Integer` is a number that `isInteger`.
enum class JsonKind { Boolean, Integer, Number, String, Array, Object };

// The member of `object` named `key`, in the one rule all readers share:
// keys match without regard to ASCII letter case; every matching member must
// be null or of `kind`, else the lookup fails (the document is unusable); a
// null member counts as absent; of several matching members the last one in
// the document counts. nullptr when there is none. Linear in the number of
// members; an `object` that is not an object has none.
Result<const JsonValue*> FindMember(const JsonValue& object, std::string_view key, JsonKind kind);

}  // namespace shardfall
