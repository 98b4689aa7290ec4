// The replays kept beside the highscore table, in the folder "replays" of the
// working directory: the last game played ("replays/last.replay") and the
// game of each row of the table that has one ("replays/game-<seed>.replay").
// The table's file keeps its own form: a row and its replay are matched by
// the replay's own record of the name, the level and the score. Every file
// is saved crash-safely, as the table is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/replay/replay.h"
#include "logic/stored/highscore.h"

namespace shardfall {

inline constexpr const char* kReplayFolder = "replays";
inline constexpr const char* kLastReplayFile = "replays/last.replay";

// The file that keeps the game of a row: named by its seed, which no two
// games share.
std::string RowReplayPath(const Replay& replay);

// Keeps the last game played (a save that fails is ignored).
void SaveLastReplay(Files& files, const Replay& replay);
// Keeps `replay` for the row of `table` it belongs to (its name, level and
// score), and removes the replays of rows that are no longer in the table:
// of several replays of equal rows, as many as the table has such rows,
// the newest. Files that cannot be read as replays are left alone.
void KeepRowReplay(Files& files, const Replay& replay, const std::vector<HighscoreEntry>& table);

// For each row of `table`, the file of its replay, or "" when it has none
// (the rows of equal name, level and score take theirs newest first).
std::vector<std::string> RowReplayFiles(Files& files, const std::vector<HighscoreEntry>& table);

// A kept replay, read and checked; the error says why it cannot be played.
Result<Replay> ReadReplay(Files& files, const std::string& path);

}  // namespace shardfall
