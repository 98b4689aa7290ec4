// Files of the real game: plain POSIX calls, paths relative to the working
// directory (or absolute).
#pragma once

#include <string>

#include "platform.h"

namespace shardfall {

class PosixFiles : public Files {
public:
    // Errors read "open <path>: <reason>" or "read <path>: <reason>".
    Result<std::string> read(const std::string& path) override;
    // Create or truncate, mode 0644 under the umask. Not crash-safe.
    bool write(const std::string& path, const std::string& data) override;
    // Temporary file next to `path`, written in full and flushed, given the
    // old file's permission bits (0644 under the umask for a new file),
    // renamed over `path`, then the directory flushed. On failure before the
    // rename the temporary file is removed and `path` is untouched.
    bool writeAtomic(const std::string& path, const std::string& data) override;
};

}  // namespace shardfall
