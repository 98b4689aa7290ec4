// The game's files in a browser page. The assets come with the page (packed
// into its data, under the working directory); what the game stores
// (highscores, settings) lives in a folder that the page keeps in the
// browser's IndexedDB (web/store.js). Every save is written there in memory
// first, then the page is asked to write the files that changed to
// IndexedDB: only then does it outlast the page. Where the browser refuses
// storage the files stay in memory and the game plays on.
#pragma once

#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "platform/files/posix_files.h"

namespace shardfall {

class WebFiles : public Files {
public:
    // `storeDir`: the folder kept in IndexedDB ("/store" in the page).
    explicit WebFiles(std::string storeDir) : storeDir_(std::move(storeDir)) {}

    using Files::read;
    Result<std::string> read(const std::string& path, size_t maxBytes) override;
    bool write(const std::string& path, const std::string& data) override;
    bool writeAtomic(const std::string& path, const std::string& data) override;
    bool keepAside(const std::string& path, const std::string& suffix) override;
    // One page runs one game: the other tabs of the game are seen through
    // IndexedDB, whose copy the page reads again when another tab saved
    // and when the tab comes back to the front; a table saved by another
    // tab in the same moment takes this one's new entries as the page
    // writes it (highscore_merge.h). There are no file locks to take.
    std::unique_ptr<FileLock> lock(const std::string& path) override;
    // A folder of the stored folder (the replays) is kept in IndexedDB with
    // its files.
    std::vector<std::string> list(const std::string& dir) override;
    bool makeFolder(const std::string& dir) override;
    bool remove(const std::string& path) override;

    // Where `path` lies: the assets where the page put them, the rest in the
    // stored folder.
    std::string where(const std::string& path) const;

private:
    // Asks the page to write what changed in the stored folder.
    static void flush();

    std::string storeDir_;
    PosixFiles disk_;
};

}  // namespace shardfall
