#include "logic/stored/highscore.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>

#include "logic/stored/json_read.h"
#include "logic/stored/json_write.h"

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

// ----------------------------------------------------------------- writer ----

std::string encodeHighscores(const std::vector<HighscoreEntry>& entries) {
    if (entries.empty()) return "[]";
    std::string out = "[\n";
    for (size_t i = 0; i < entries.size(); i++) {
        const HighscoreEntry& e = entries[i];
        out += "  {\n    \"Name\": ";
        // Pasted into a web page or a script, the file stays as it is.
        out += JsonString(e.Name, JsonEscapes::PasteSafe);
        out += ",\n    \"Level\": ";
        out += std::to_string(e.Level);
        out += ",\n    \"Score\": ";
        out += std::to_string(e.Score);
        out += i + 1 < entries.size() ? "\n  },\n" : "\n  }\n";
    }
    out += "]";
    return out;
}

namespace {

// The table as stored now, if there is one the reader can use.
std::optional<std::vector<HighscoreEntry>> storedTable(Files& files) {
    Result<std::string> bytes = files.read(kHighscoreFile, kJsonFileLimits.maxBytes);
    std::vector<HighscoreEntry> rows;
    if (!bytes.ok() || !decodeHighscores(bytes.value(), rows)) return std::nullopt;
    return rows;
}

// A JSON integer within the range of a 64-bit signed integer.
Status readInteger(const JsonValue& object, std::string_view key, int64_t& field) {
    auto m = FindMember(object, key, JsonKind::Integer);
    if (!m) return m.error();
    if (*m) field = (*m)->integer;
    return Ok{};
}

bool decodeEntry(const JsonValue& v, HighscoreEntry& out) {
    if (v.kind != JsonValue::Kind::Object) return false;
    HighscoreEntry e;
    auto name = FindMember(v, "Name", JsonKind::String);
    if (!name) return false;
    if (*name) e.Name = (*name)->string;
    if (!readInteger(v, "Level", e.Level) || !readInteger(v, "Score", e.Score)) return false;
    out = std::move(e);
    return true;
}

// Writes the table over a file that holds no usable one. What is there was
// the player's: it is kept beside as "highscore.json.unreadable" (or the
// first free name after it) before the new table replaces it, and when it
// cannot be kept, nothing is saved.
void saveOverUnusable(Files& files, const std::vector<HighscoreEntry>& entries) {
    if (!files.keepAside(kHighscoreFile, kUnreadableSuffix)) return;
    (void)files.writeAtomic(kHighscoreFile, encodeHighscores(entries));
}

}  // namespace

void SaveHighscores(Files& files, const std::vector<HighscoreEntry>& entries) {
    // A failed save leaves the old file as it was; the table in memory keeps
    // the new entry for the rest of the run.
    if (storedTable(files))
        (void)files.writeAtomic(kHighscoreFile, encodeHighscores(entries));
    else
        saveOverUnusable(files, entries);
}

std::vector<HighscoreEntry> StoreHighscore(Files& files, std::vector<HighscoreEntry> table, int64_t index,
                                           HighscoreEntry entry) {
    // Held until the table is written; without it the entry is stored all
    // the same, only without the guard against a save of another game.
    const std::unique_ptr<FileLock> lock = files.lock(kHighscoreLockFile);
    std::optional<std::vector<HighscoreEntry>> stored = storedTable(files);
    if (!stored) {
        table = InsertHighscore(std::move(table), index, std::move(entry));
        saveOverUnusable(files, table);
        return table;
    }
    const int64_t rank = HighscoreRank(*stored, entry.Score);
    if (rank < 0) return std::move(*stored);  // filled with better scores meanwhile
    table = InsertHighscore(std::move(*stored), rank, std::move(entry));
    (void)files.writeAtomic(kHighscoreFile, encodeHighscores(table));
    return table;
}

// ----------------------------------------------------------------- reader ----

bool decodeHighscores(const std::string& document, std::vector<HighscoreEntry>& out) {
    auto doc = ParseJson(document, kJsonFileLimits);
    if (!doc) return false;
    if (doc->kind == JsonValue::Kind::Null) {
        out.clear();
        return true;
    }
    if (doc->kind != JsonValue::Kind::Array) return false;
    std::vector<HighscoreEntry> rows;
    rows.reserve(doc->items.size());
    for (const JsonValue& element : doc->items) {
        HighscoreEntry e;
        if (!decodeEntry(element, e)) return false;
        rows.push_back(std::move(e));
    }
    out = std::move(rows);
    return true;
}

std::vector<HighscoreEntry> LoadHighscores(Files& files) {
    Result<std::string> bytes = files.read(kHighscoreFile, kJsonFileLimits.maxBytes);
    if (!bytes.ok()) return defaultHighscores();
    std::vector<HighscoreEntry> rows;
    if (!decodeHighscores(bytes.value(), rows)) return defaultHighscores();
    return rows;
}

// --------------------------------------------------------- rank, insertion ----

int64_t HighscoreRank(const std::vector<HighscoreEntry>& entries, int64_t score) {
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i].Score < score) return static_cast<int64_t>(i);
    // Below every row: a table with free rows still takes it, at the end.
    return entries.size() < kHighscoreRows ? static_cast<int64_t>(entries.size()) : -1;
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
