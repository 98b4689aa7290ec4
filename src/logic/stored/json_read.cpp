/*
 * Reads a JSON text into a tree of JsonValues and looks up members of a wanted kind in it.
 * ParseJson checks the size, repairs the text's encoding with cleanDocument, and lets the nlohmann
 * parser send its events to a Builder, which grows the tree and can stop the parse by returning
 * false. The first failure recorded there becomes the returned error. The tree keeps repeated and
 * null members as they came; FindMember decides between them at lookup.
 */
#include "logic/stored/json_read.h"

#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "logic/core/utf8.h"
#include "logic/stored/text_keys.h"

namespace shardfall {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the \uXXXX escape whose backslash is at doc[i], or -1.
int escapedUnit(const std::string& doc, size_t i) {
    // The length is tested first, so asking just past the end of the document is allowed;
    // cleanDocument does so when it looks for the second half of a pair.
    if (i + 6 > doc.size() || doc[i] != '\\' || doc[i + 1] != 'u') return -1;
    int unit = 0;
    for (size_t k = i + 2; k < i + 6; k++) {
        const int d = hexDigit(doc[k]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

// The document with bad UTF-8 bytes as U+FFFD and escaped lone surrogates as
// \ufffd. Escapes are recognised only inside strings, so that "\\ud800" (an
// escaped backslash, then text) stays as it is.
std::string cleanDocument(const std::string& doc) {
    std::string out;
    out.reserve(doc.size());
    bool inString = false;
    size_t i = 0;
    while (i < doc.size()) {
        const unsigned char c = static_cast<unsigned char>(doc[i]);
        if (c >= 0x80) {
            const size_t n = utf8SequenceLength(doc, i);
            if (n == 0) {
                // Only the one bad byte is replaced and the scan resumes at the next, so intact
                // characters after it survive.
                appendUtf8(out, 0xFFFD);
                i += 1;
            } else {
                out.append(doc, i, n);
                i += n;
            }
            continue;
        }
        // Only unescaped quotes arrive here, since the branch for escapes below consumes an
        // escaped one together with its backslash.
        if (c == '"') inString = !inString;
        if (!inString || c != '\\') {
            out += static_cast<char>(c);
            i += 1;
            continue;
        }
        const int unit = escapedUnit(doc, i);
        if (unit < 0) {
            // Another escape: the backslash and the ASCII character it
            // escapes stay together (anything else is the parser's to refuse).
            out += '\\';
            i += 1;
            // Taking both characters at once keeps \" from ending the string and the second
            // backslash of a pair from starting an escape of its own.
            if (i < doc.size() && static_cast<unsigned char>(doc[i]) < 0x80) out += doc[i++];
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high) {
            const int next = escapedUnit(doc, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out.append(doc, i, 12);
                i += 12;
                continue;
            }
        }
        if (high || low) {
            out += "\\ufffd";
        } else {
            out.append(doc, i, 6);
        }
        i += 6;
    }
    return out;
}

// Builds JsonValues from the parser's events, refusing to go deeper than the
// limit. Containers under construction are on `open`; only the innermost one
// grows, so the pointers to the outer ones stay valid.
class Builder {
public:
    using Json = nlohmann::json;
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return add(JsonValue{}); }
    bool boolean(bool b) {
        JsonValue v;
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = b;
        return add(std::move(v));
    }
    bool number_integer(Json::number_integer_t n) { return addInteger(static_cast<double>(n), true, n); }
    bool number_unsigned(Json::number_unsigned_t n) {
        // A number above the signed 64-bit maximum keeps only its double value and is not marked
        // as an integer, so 9223372036854775808 can be read as a Number but not as an Integer.
        const bool fits = n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        return addInteger(static_cast<double>(n), fits, fits ? static_cast<int64_t>(n) : 0);
    }
    // Anything written with a fraction or an exponent arrives here, so 5.0 does not count as an
    // integer either.
    bool number_float(Json::number_float_t x, const Json::string_t&) { return addInteger(x, false, 0); }
    bool string(Json::string_t& s) {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.string = std::move(s);
        return add(std::move(v));
    }
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(JsonValue::Kind::Object); }
    bool key(Json::string_t& k) {
        // One string serves all depths: place moves the key into its member as soon as the value
        // starts, before a nested object can report a key of its own.
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonValue::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return fail(e.what());
    }

    JsonValue root;
    std::string error;

private:
    bool fail(std::string text) {
        // The first message is kept; the false returned here travels back to the parser and ends
        // the parse.
        if (error.empty()) error = std::move(text);
        return false;
    }
    bool addInteger(double x, bool isInteger, int64_t n) {
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.number = x;
        v.isInteger = isInteger;
        v.integer = n;
        return add(std::move(v));
    }
    // Puts the value where the innermost open container wants it, or at the root when none is
    // open. The returned address is kept only by open, and close drops it before a sibling can be
    // appended and move the container's elements.
    JsonValue* place(JsonValue&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        JsonValue& parent = *open_.back();
        if (parent.kind == JsonValue::Kind::Array) {
            parent.items.push_back(std::move(v));
            return &parent.items.back();
        }
        parent.members.push_back(JsonMember{std::move(key_), std::move(v)});
        return &parent.members.back().value;
    }
    bool add(JsonValue&& v) {
        place(std::move(v));
        return true;
    }
    bool open(JsonValue::Kind kind) {
        // Tested before the container is added: with a limit of 2, [[1]] passes and a third
        // bracket is refused. Plain values do not count as a level.
        if (static_cast<int>(open_.size()) >= maxDepth_)
            return fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
        JsonValue v;
        v.kind = kind;
        open_.push_back(place(std::move(v)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    int maxDepth_;
    std::vector<JsonValue*> open_;
    std::string key_;
};

bool hasKind(const JsonValue& v, JsonKind kind) {
    switch (kind) {
        case JsonKind::Boolean: return v.kind == JsonValue::Kind::Boolean;
        // Stricter than Number, which takes both whole and fractional values.
        case JsonKind::Integer: return v.kind == JsonValue::Kind::Number && v.isInteger;
        case JsonKind::Number: return v.kind == JsonValue::Kind::Number;
        case JsonKind::String: return v.kind == JsonValue::Kind::String;
        case JsonKind::Array: return v.kind == JsonValue::Kind::Array;
        case JsonKind::Object: return v.kind == JsonValue::Kind::Object;
    }
    return false;
}

const char* kindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Boolean: return "boolean";
        case JsonKind::Integer: return "integer";
        case JsonKind::Number: return "number";
        case JsonKind::String: return "string";
        case JsonKind::Array: return "array";
        case JsonKind::Object: return "object";
    }
    return "?";
}

}  // namespace

const char* JsonValue::kindName() const {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Boolean: return "boolean";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "?";
}

Result<JsonValue> ParseJson(const std::string& document, const JsonLimits& limits) {
    // The limit applies to the bytes as given, before cleaning can lengthen them; a document of
    // exactly maxBytes passes.
    if (document.size() > limits.maxBytes)
        return Error{"larger than " + std::to_string(limits.maxBytes) + " bytes"};
    Builder builder(limits.maxDepth);
    // The parser also refuses text left over after the first value. Both its own errors and the
    // Builder's refusals come back as false.
    const bool ok = nlohmann::json::sax_parse(cleanDocument(document), &builder);
    if (!ok) return Error{builder.error.empty() ? "not JSON" : builder.error};
    return std::move(builder.root);
}

// Success with a null pointer means that the member is absent, so callers must test both the
// result and the pointer. The pointer leads into `object` and is good only while that stays alive
// and unchanged.
Result<const JsonValue*> FindMember(const JsonValue& object, std::string_view key, JsonKind kind) {
    const JsonValue* found = nullptr;
    for (const JsonMember& m : object.members) {
        if (!equalsIgnoringCase(m.key, key)) continue;
        // A null neither fails the kind test nor hides an earlier value.
        if (m.value.kind == JsonValue::Kind::Null) continue;
        if (!hasKind(m.value, kind))
            return Error{"cannot read " + std::string(m.value.kindName()) + " as " + kindName(kind) + " " +
                         std::string(key)};
        // The search goes on, so the last match wins: with "Score": 5, "score": null and "SCORE":
        // 7 the result is 7. A match of the wrong kind fails the lookup even when another would
        // fit.
        found = &m.value;
    }
    return found;
}

}  // namespace shardfall
