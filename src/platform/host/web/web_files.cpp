/*
 * Maps the game's paths onto the page's file system and leaves the work to the POSIX files. A
 * write, a set-aside or a removal that succeeds is followed by a flush request to the page; a
 * failed one is not.
 */
#include "platform/host/web/web_files.h"

#include <emscripten.h>

namespace shardfall {

// rfind from position 0 tests only the start of the path. With "/store" as the folder, "a.dat"
// becomes "/store/a.dat", while "/tmp/a.dat" stays as it is.
std::string WebFiles::where(const std::string& path) const {
    if (path.rfind("assets/", 0) == 0 || path.rfind('/', 0) == 0) return path;
    return storeDir_ + "/" + path;
}

Result<std::string> WebFiles::read(const std::string& path, size_t maxBytes) {
    auto bytes = disk_.read(where(path), maxBytes);
    if (bytes) return bytes;
    // The error names the file as the game does, not the page's folder.
    std::string text = bytes.error().text;
    const std::string stored = where(path);
    // Equal paths need no rewriting. Otherwise the search resumes after each inserted name, so it
    // does not scan its own replacement.
    if (stored != path)
        for (size_t at = text.find(stored); at != std::string::npos; at = text.find(stored, at + path.size()))
            text.replace(at, stored.size(), path);
    Error error = bytes.error();
    error.text = text;
    return error;
}

bool WebFiles::write(const std::string& path, const std::string& data) {
    const bool ok = disk_.write(where(path), data);
    if (ok) flush();
    return ok;
}

bool WebFiles::writeAtomic(const std::string& path, const std::string& data) {
    const bool ok = disk_.writeAtomic(where(path), data);
    if (ok) flush();
    return ok;
}

bool WebFiles::keepAside(const std::string& path, const std::string& suffix) {
    const bool ok = disk_.keepAside(where(path), suffix);
    if (ok) flush();
    return ok;
}

std::unique_ptr<FileLock> WebFiles::lock(const std::string&) { return nullptr; }

std::vector<std::string> WebFiles::list(const std::string& dir) { return disk_.list(where(dir)); }

// Asks for no flush itself; the next successful write or removal does.
bool WebFiles::makeFolder(const std::string& dir) { return disk_.makeFolder(where(dir)); }

bool WebFiles::remove(const std::string& path) {
    const bool ok = disk_.remove(where(path));
    if (ok) flush();
    return ok;
}

void WebFiles::flush() {
    // The page's storage flush (see the page's script); absent where no page
    // hosts the game (the tests under node).
    EM_ASM({
        if (typeof Module !== 'undefined' && Module['shardfallFlush']) Module['shardfallFlush']();
    });
}

}  // namespace shardfall
