// The ten best results, their file "highscore.json" and the score format.
//
// Scores are points; levels are level numbers counted from 1 (the level the
// game ended in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/core/utf8.h"

namespace shardfall {

struct HighscoreEntry {
    std::string Name;  // UTF-8, trailing blanks removed; may be empty
    int64_t Level = 0;  // level number the game ended in, from 1
    int64_t Score = 0;
    bool operator==(const HighscoreEntry&) const = default;
};

inline constexpr const char* kHighscoreFile = "highscore.json";
// The lock file beside the table that games sharing the folder take while
// they store an entry (see StoreHighscore). It stays, empty.
inline constexpr const char* kHighscoreLockFile = "highscore.json.lock";
inline constexpr size_t kHighscoreRows = 10;  // rows kept after an insertion
inline constexpr size_t kHighscoreNameLength = 16;  // characters of a name being entered

std::vector<HighscoreEntry> defaultHighscores();

// The file's rows, or the ten default rows when it is missing or unusable.
// Unusable: larger than 1 MiB, nested deeper than 64 levels, not JSON, or
// not an array of objects whose "Name" is a string and whose "Level" and
// "Score" are whole numbers within 64 bits (keys in any letter case, as
// FindMember in json_read.h matches them; null counts as absent).
std::vector<HighscoreEntry> LoadHighscores(Files& files);
// Decodes a whole document; false when it is unusable (then `out` is untouched).
bool decodeHighscores(const std::string& document, std::vector<HighscoreEntry>& out);
// Writes the table crash-safely; failures are ignored. An unusable file in
// its place is kept beside first (kUnreadableSuffix); if it cannot be, the
// table is not written.
void SaveHighscores(Files& files, const std::vector<HighscoreEntry>& entries);
// Stores a new entry and returns the table as it then stands. Another game
// in the same folder may have stored entries since this one read the file,
// so the file is read again and `entry` goes into the table found there, at
// its HighscoreRank (it may no longer enter); that table is written back
// unless it is unchanged. When the file holds no usable table (missing,
// damaged), the entry goes into `table` at `index` as it was decided at game
// over, and that is saved as SaveHighscores does. Reading, inserting and
// writing happen under the lock of kHighscoreLockFile, so that two games
// never interleave them; when the lock cannot be had the entry is stored
// all the same. A failed write is ignored: the returned table keeps the
// entry for the rest of the run.
std::vector<HighscoreEntry> StoreHighscore(Files& files, std::vector<HighscoreEntry> table, int64_t index,
                                           HighscoreEntry entry);
// The exact bytes SaveHighscores writes.
std::string encodeHighscores(const std::vector<HighscoreEntry>& entries);

// Where a new score enters: the index of the first row whose score is lower
// than `score`; below every row, the end of a table of fewer than ten rows
// (an empty table takes any score); else -1, it does not enter.
int64_t HighscoreRank(const std::vector<HighscoreEntry>& entries, int64_t score);
// `entries` with `entry` inserted at `index`, cut to ten rows.
std::vector<HighscoreEntry> InsertHighscore(std::vector<HighscoreEntry> entries, int64_t index,
                                            HighscoreEntry entry);
// "%d.%03d.%03d" of millions, thousands and units; negative scores show as 0.
std::string formatScore(int64_t score);

// The characters a name can hold: A-Z, blank, minus, 0-9.
extern const std::u32string HighscoreNameCharset;
// Sixteen blanks.
std::u32string blankHighscoreName();
// Position of the first `r` in `runes`, 0 when absent.
int64_t indexOfRune(const std::u32string& runes, char32_t r);

}  // namespace shardfall
