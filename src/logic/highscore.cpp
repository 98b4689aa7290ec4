#include "highscore.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "text_keys.h"

namespace shardfall {

const std::u32string HighscoreNameCharset = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ -0123456789";

std::vector<HighscoreEntry> defaultHighscores() {
    return {
        {"ZAPPER ZED", 10, 2000000}, {"DUST DEVIL", 9, 1700000}, {"ORBIT OTTO", 8, 1500000},
        {"METEOR MAX", 7, 1300000},  {"Z-RAY", 6, 1000000},      {"PIXEL PANDA", 5, 700000},
        {"TOBRIN", 4, 500000},       {"QUILLO", 3, 100000},      {"BRIXEL", 2, 20000},
        {"DUKE VOID", 1, 5000},
    };
}

// ------------------------------------------------------------------ UTF-8 ----

namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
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

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when the
// byte there does not start one. Overlong forms, surrogates and code points
// above U+10FFFF are not well-formed.
size_t sequenceLength(const std::string& text, size_t i) {
    auto at = [&](size_t k) -> unsigned { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    const unsigned b0 = at(i);
    if (b0 < 0x80) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(at(i + 1), 0x80, 0xBF) ? 2 : 0;
    if (in(b0, 0xE0, 0xEF)) {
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

}  // namespace

std::string runesToUtf8(const std::u32string& runes) {
    std::string out;
    for (char32_t r : runes) appendUtf8(out, r);
    return out;
}

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceLength(text, i);
        if (n == 0) {
            appendUtf8(out, 0xFFFD);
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
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) n++;
    return n;
}

// ----------------------------------------------------------------- writer ----

namespace {

// A JSON string literal. Besides the usual escapes, <, > and & and the line
// and paragraph separators are written as \u escapes so the file can be
// pasted into HTML or a script unchanged. Bytes that are not valid UTF-8
// become U+FFFD, written as its raw UTF-8 bytes.
void appendJsonString(std::string& out, const std::string& raw) {
    static const char hex[] = "0123456789abcdef";
    const std::string text = validUtf8(raw);
    out += '"';
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '<': out += "\\u003c"; continue;
            case '>': out += "\\u003e"; continue;
            case '&': out += "\\u0026"; continue;
            default: break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            continue;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
    out += '"';
}

}  // namespace

std::string encodeHighscores(const std::vector<HighscoreEntry>& entries) {
    if (entries.empty()) return "[]";
    std::string out = "[\n";
    for (size_t i = 0; i < entries.size(); i++) {
        const HighscoreEntry& e = entries[i];
        out += "  {\n    \"Name\": ";
        appendJsonString(out, e.Name);
        out += ",\n    \"Level\": ";
        out += std::to_string(e.Level);
        out += ",\n    \"Score\": ";
        out += std::to_string(e.Score);
        out += i + 1 < entries.size() ? "\n  },\n" : "\n  }\n";
    }
    out += "]";
    return out;
}

void SaveHighscores(Files& files, const std::vector<HighscoreEntry>& entries) {
    // A failed save leaves the old file as it was; the table in memory keeps
    // the new entry for the rest of the run.
    (void)files.writeAtomic(kHighscoreFile, encodeHighscores(entries));
}

// ----------------------------------------------------------------- reader ----

namespace {

using Json = nlohmann::ordered_json;

// The member of `object` that fills the field `key`. Keys match without
// regard to ASCII letter case. When several keys match (say "Score" and
// "score"), the one spelled exactly like the field wins; without an exact
// spelling the last matching key in the document wins. Every matching member
// must pass `kindOk`, chosen or not, else the file is unusable. A JSON null
// counts as absent. Returns false for a wrong kind; `found` is null when the
// field stays empty.
template <typename KindOk>
bool pickMember(const Json& object, const std::string& key, KindOk kindOk, const Json*& found) {
    found = nullptr;
    const Json* exact = nullptr;
    const Json* last = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!equalsIgnoringCase(it.key(), key)) continue;
        if (!it.value().is_null() && !kindOk(it.value())) return false;
        if (it.key() == key) exact = &it.value();
        last = &it.value();
    }
    found = exact ? exact : last;
    if (found && found->is_null()) found = nullptr;
    return true;
}

// A whole number within the range of a 64-bit signed integer. Numbers written
// with a fraction or an exponent (1.5, 1.0, 1e3) do not count.
bool isInt64(const Json& v) {
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return v.is_number_integer();
}

bool decodeEntry(const Json& v, HighscoreEntry& out) {
    if (!v.is_object()) return false;
    const Json* name = nullptr;
    const Json* level = nullptr;
    const Json* score = nullptr;
    if (!pickMember(v, "Name", [](const Json& j) { return j.is_string(); }, name)) return false;
    if (!pickMember(v, "Level", isInt64, level)) return false;
    if (!pickMember(v, "Score", isInt64, score)) return false;
    out = HighscoreEntry{};
    if (name) out.Name = name->get<std::string>();
    if (level) out.Level = level->get<int64_t>();
    if (score) out.Score = score->get<int64_t>();
    return true;
}

}  // namespace

bool decodeHighscores(const std::string& document, std::vector<HighscoreEntry>& out) {
    // Stray bytes that are not UTF-8 become U+FFFD before parsing, so a name
    // holding one is still read; outside a string they still break the syntax.
    Json doc;
    try {
        doc = Json::parse(validUtf8(document), nullptr, /*allow_exceptions=*/false);
    } catch (const std::exception&) {
        return false;
    }
    if (doc.is_discarded()) return false;
    if (doc.is_null()) {
        out.clear();
        return true;
    }
    if (!doc.is_array()) return false;
    std::vector<HighscoreEntry> rows;
    rows.reserve(doc.size());
    for (const Json& element : doc) {
        HighscoreEntry e;
        if (!decodeEntry(element, e)) return false;
        rows.push_back(std::move(e));
    }
    out = std::move(rows);
    return true;
}

std::vector<HighscoreEntry> LoadHighscores(Files& files) {
    Result<std::string> bytes = files.read(kHighscoreFile);
    if (!bytes.ok()) return defaultHighscores();
    std::vector<HighscoreEntry> rows;
    if (!decodeHighscores(bytes.value(), rows)) return defaultHighscores();
    return rows;
}

// --------------------------------------------------------- rank, insertion ----

int64_t HighscoreRank(const std::vector<HighscoreEntry>& entries, int64_t score) {
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i].Score < score) return static_cast<int64_t>(i);
    return -1;
}

std::vector<HighscoreEntry> InsertHighscore(std::vector<HighscoreEntry> entries, int64_t index,
                                            HighscoreEntry entry) {
    // An index outside the table (-1: the score did not enter) changes nothing.
    if (index < 0 || static_cast<size_t>(index) > entries.size()) return entries;
    entries.insert(entries.begin() + index, std::move(entry));
    if (entries.size() > kHighscoreRows) entries.resize(kHighscoreRows);
    return entries;
}

std::string formatScore(int64_t score) {
    if (score < 0) score = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%" PRId64 ".%03" PRId64 ".%03" PRId64, score / 1000000,
                  (score / 1000) % 1000, score % 1000);
    return buf;
}

// ------------------------------------------------------------- name entry ----

std::u32string blankHighscoreName() { return std::u32string(kHighscoreNameLength, U' '); }

int64_t indexOfRune(const std::u32string& runes, char32_t r) {
    const size_t p = runes.find(r);
    return p == std::u32string::npos ? 0 : static_cast<int64_t>(p);
}

}  // namespace shardfall
