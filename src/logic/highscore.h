// The ten best results, their file "highscore.json" and the score format.
//
// Scores are points; levels are level numbers counted from 1 (the level the
// game ended in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "utf8.h"

namespace shardfall {

struct HighscoreEntry {
    std::string Name;  // UTF-8, trailing blanks removed; may be empty
    int64_t Level = 0;  // level number the game ended in, from 1
    int64_t Score = 0;
    bool operator==(const HighscoreEntry&) const = default;
};

inline constexpr const char* kHighscoreFile = "highscore.json";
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
// The exact bytes SaveHighscores writes.
std::string encodeHighscores(const std::vector<HighscoreEntry>& entries);

// Index of the first row whose score is lower than `score`, or -1.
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
