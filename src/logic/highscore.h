// The ten best results, their file "highscore.json" and the score format.
//
// Scores are points; levels are level numbers counted from 1 (the level the
// game ended in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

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
std::vector<HighscoreEntry> LoadHighscores(Files& files);
// Decodes a whole document; false when it is unusable (then `out` is untouched).
bool decodeHighscores(const std::string& document, std::vector<HighscoreEntry>& out);
// Writes the table crash-safely; failures are ignored.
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

// UTF-8 of a list of code points; a value that is no Unicode scalar value
// (a surrogate or above U+10FFFF) becomes U+FFFD.
std::string runesToUtf8(const std::u32string& runes);
// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD (one replacement per bad byte).
std::string validUtf8(const std::string& text);
// Number of code points in well-formed UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace shardfall
