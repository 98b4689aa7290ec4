// The highscore table reader on any bytes. Besides surviving them, a table it
// accepts must come back unchanged through the writer and the reader again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "logic/stored/highscore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::vector<shardfall::HighscoreEntry> rows;
    if (!shardfall::decodeHighscores(document, rows)) return 0;

    std::vector<shardfall::HighscoreEntry> back;
    if (!shardfall::decodeHighscores(shardfall::encodeHighscores(rows), back) || back != rows) std::abort();
    return 0;
}
