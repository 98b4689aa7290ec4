#include "platform/host/web/highscore_merge.h"

#include <algorithm>
#include <vector>

#include "logic/stored/highscore.h"

namespace shardfall {

namespace {

// The rows of `table` that `from` does not hold, counting repeats: a row
// that `from` holds twice leaves two of its kind out.
std::vector<HighscoreEntry> rowsBeyond(const std::vector<HighscoreEntry>& table, std::vector<HighscoreEntry> from) {
    std::vector<HighscoreEntry> beyond;
    for (const HighscoreEntry& row : table) {
        const auto found = std::find(from.begin(), from.end(), row);
        if (found == from.end()) {
            beyond.push_back(row);
        } else {
            from.erase(found);
        }
    }
    return beyond;
}

}  // namespace

std::string MergeHighscores(const std::string& base, const std::string& ours, const std::string& theirs) {
    std::vector<HighscoreEntry> ourTable;
    std::vector<HighscoreEntry> merged;
    if (!decodeHighscores(ours, ourTable) || !decodeHighscores(theirs, merged)) return ours;
    std::vector<HighscoreEntry> read;
    const std::vector<HighscoreEntry> added = rowsBeyond(ourTable, decodeHighscores(base, read) ? read : merged);
    for (const HighscoreEntry& row : added) {
        const int64_t rank = HighscoreRank(merged, row.Score);
        if (rank >= 0) merged = InsertHighscore(std::move(merged), rank, row);
    }
    return encodeHighscores(merged);
}

}  // namespace shardfall
