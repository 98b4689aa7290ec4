// Files of the real game: plain POSIX calls, paths relative to the working
// directory (or absolute).
#pragma once

#include <string>
#include <vector>

#include "logic/core/platform.h"

namespace shardfall {

class PosixFiles : public Files {
public:
    using Files::read;
    // Opens without blocking (a FIFO never waits for a writer) and reads only
    // regular files. Errors read "open <path>: <reason>" or "read <path>:
    // <reason>".
    Result<std::string> read(const std::string& path, size_t maxBytes) override;
    // Create or truncate, mode 0644 under the umask. Not crash-safe.
    bool write(const std::string& path, const std::string& data) override;
    // Follows symbolic links to the file they finally name (a dangling link
    // names the file to create) and replaces that file, in its directory:
    //  1. Temporaries that an earlier save of the same file left behind when
    //     it was killed ("<name>.tmp-" and six characters) are removed. A
    //     saver holds a lock on its temporary until it is renamed, so one
    //     still in use is never taken for stale.
    //  2. A temporary file beside it is written in full with the old file's
    //     permission bits (0644 under the umask for a new file), flushed,
    //     renamed over the file, and the directory is flushed. On failure
    //     before the rename the temporary is removed and the file untouched.
    //  3. When no temporary can be made for lack of permission (a read-only
    //     directory holding a writable file) or of space, the file is
    //     rewritten in place instead: room for the new length is reserved
    //     first, then the bytes are written from the start, the rest is cut
    //     off and the file flushed. This loses the crash safety (a crash in
    //     the middle leaves a mix of old and new bytes) but not the save. A
    //     file with more than one name is never rewritten in place, so that a
    //     copy kept by keepAside stays as it was.
    // Anything but a regular file under the name (a directory, a FIFO) is
    // left alone and the write fails.
    bool writeAtomic(const std::string& path, const std::string& data) override;
    // Follows symbolic links like writeAtomic; the copy lies beside the file
    // they name. The copy is a second hard link to the file when the file
    // system allows it (the save then replaces only the first name), else a
    // copy of its bytes. Either is made only where no name exists (link, or
    // exclusive creation), so two games keeping a file at once never take
    // the same name; a taken name is passed over for the next one.
    bool keepAside(const std::string& path, const std::string& suffix) override;
    // flock on `path`, opened read-only (so a lock file that exists works in
    // a read-only directory) without following a symbolic link, created when
    // missing. Waits as long as another process holds it: a save holds it
    // for as long as reading, writing and flushing the table take.
    std::unique_ptr<FileLock> lock(const std::string& path) override;
    std::vector<std::string> list(const std::string& dir) override;
    bool makeFolder(const std::string& dir) override;
    // Only a regular file or a symbolic link (the link goes, not its target).
    bool remove(const std::string& path) override;
};

}  // namespace shardfall
