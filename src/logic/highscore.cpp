#include "highscore.h"

namespace shardfall {

const std::u32string HighscoreNameCharset = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ -0123456789";
std::vector<HighscoreEntry> defaultHighscores() { return {}; }
std::vector<HighscoreEntry> LoadHighscores(Files&) { return defaultHighscores(); }
void SaveHighscores(Files&, const std::vector<HighscoreEntry>&) {}
std::string encodeHighscores(const std::vector<HighscoreEntry>&) { return "[]"; }
int64_t HighscoreRank(const std::vector<HighscoreEntry>&, int64_t) { return -1; }
std::vector<HighscoreEntry> InsertHighscore(std::vector<HighscoreEntry> e, int64_t, HighscoreEntry) { return e; }
std::string formatScore(int64_t) { return "0.000.000"; }
std::u32string blankHighscoreName() { return std::u32string(16, U' '); }
int64_t indexOfRune(const std::u32string&, char32_t) { return 0; }

}  // namespace shardfall
