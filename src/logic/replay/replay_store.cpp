/*
 * Stores replays as files and pairs them with highscore rows by name, level and score.
 * KeepRowReplay and RowReplayFiles both list the folder through keptRowReplays and pair the result
 * through match. Because they share this path, the files that survive the pruning are the ones a
 * lookup with the same table returns.
 */
#include "logic/replay/replay_store.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace shardfall {

namespace {

bool rowOf(const HighscoreEntry& row, const ReplayHeader& h) {
    return row.Name == h.name && row.Level == h.level && row.Score == h.score;
}

struct KeptFile {
    std::string path;
    ReplayHeader header;
};

// The row replays in the folder that can be read, newest first.
std::vector<KeptFile> keptRowReplays(Files& files) {
    std::vector<KeptFile> kept;
    for (const std::string& name : files.list(kReplayFolder)) {
        const std::string path = std::string(kReplayFolder) + "/" + name;
        // The length test comes before the subtraction, which would wrap round for a name shorter
        // than the 7 characters of the ending.
        if (path == kLastReplayFile || name.size() < 7 || name.compare(name.size() - 7, 7, ".replay") != 0) continue;
        auto replay = ReadReplay(files, path);
        // A file that fails to decode never enters the list, so the pruning cannot remove it.
        if (replay) kept.push_back({path, replay->header});
    }
    // Stable, so replays with equal start times stay in the order the folder listed them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeptFile& a, const KeptFile& b) { return a.header.startMs > b.header.startMs; });
    return kept;
}

// For each row, the index in `kept` of its replay, or -1.
std::vector<int64_t> match(const std::vector<KeptFile>& kept, const std::vector<HighscoreEntry>& table) {
    std::vector<int64_t> rows(table.size(), -1);
    std::vector<bool> taken(kept.size(), false);
    for (size_t r = 0; r < table.size(); r++) {
        for (size_t k = 0; k < kept.size(); k++) {
            // Each replay serves one row at most. With three equal replays and two equal rows, the
            // rows take the two newest and the third stays unpaired.
            if (taken[k] || !rowOf(table[r], kept[k].header)) continue;
            taken[k] = true;
            rows[r] = static_cast<int64_t>(k);
            break;
        }
    }
    return rows;
}

}  // namespace

std::string RowReplayPath(const Replay& replay) {
    char name[64];
    // The seed is padded to 16 hex digits: 255 gives "replays/game-00000000000000ff.replay", 36
    // characters, well within the buffer.
    std::snprintf(name, sizeof name, "%s/game-%016" PRIx64 ".replay", kReplayFolder, replay.header.seed);
    return name;
}

Result<Replay> ReadReplay(Files& files, const std::string& path) {
    auto bytes = files.read(path, kMaxReplayBytes);
    if (!bytes) return bytes.error();
    return DecodeReplay(*bytes);
}

void SaveLastReplay(Files& files, const Replay& replay) {
    if (files.makeFolder(kReplayFolder)) files.writeAtomic(kLastReplayFile, EncodeReplay(replay));
}

void KeepRowReplay(Files& files, const Replay& replay, const std::vector<HighscoreEntry>& table) {
    const bool hasRow = std::any_of(table.begin(), table.end(),
                                    [&](const HighscoreEntry& row) { return rowOf(row, replay.header); });
    // Written before the folder is listed, so that the new file takes part in the pairing. A game
    // without a row is not written, but the pruning below still runs.
    if (hasRow && files.makeFolder(kReplayFolder)) files.writeAtomic(RowReplayPath(replay), EncodeReplay(replay));
    const std::vector<KeptFile> kept = keptRowReplays(files);
    const std::vector<int64_t> rows = match(kept, table);
    for (size_t k = 0; k < kept.size(); k++)
        if (std::find(rows.begin(), rows.end(), static_cast<int64_t>(k)) == rows.end()) files.remove(kept[k].path);
}

std::vector<std::string> RowReplayFiles(Files& files, const std::vector<HighscoreEntry>& table) {
    const std::vector<KeptFile> kept = keptRowReplays(files);
    const std::vector<int64_t> rows = match(kept, table);
    std::vector<std::string> paths;
    // Rows without a replay keep their place as "", so paths[i] belongs to table[i].
    for (const int64_t k : rows) paths.push_back(k < 0 ? "" : kept[static_cast<size_t>(k)].path);
    return paths;
}

}  // namespace shardfall
