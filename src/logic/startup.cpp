/*
 * Yields an error in place of a game, and ends a fatal text with a newline.
 */
#include "game.h"

namespace shardfall {

Result<std::unique_ptr<Game>> BuildGame(StartupServices&) { return Error{"not yet"}; }
std::string fatalLine(int64_t, const std::string& text) { return text + "\n"; }

}  // namespace shardfall
