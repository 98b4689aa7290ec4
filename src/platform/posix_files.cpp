#include "posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace shardfall {

namespace {

std::string reason(int err) { return std::strerror(err); }

// Writes every byte, going on after short writes and interruptions.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;  // no progress: treat as a full disk
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int fsyncRetry(int fd) {
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// The process's file-creation mask. Read from /proc so that it is never
// changed, not even for a moment; without /proc it is set and put back.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

Result<std::string> PosixFiles::read(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Error{"open " + path + ": " + reason(errno)};
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return Error{"read " + path + ": " + reason(err)};
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool PosixFiles::write(const std::string& path, const std::string& data) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, data);
    return ::close(fd) == 0 && ok;
}

bool PosixFiles::writeAtomic(const std::string& path, const std::string& data) {
    // The new file's mode: the old file's permission bits, or 0644 under the
    // umask when there is no old file.
    mode_t mode;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = 0644 & ~currentUmask();
    } else {
        return false;
    }

    std::string tmpl = path + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string tmp(name.data());

    bool ok = writeAll(fd, data) && ::fchmod(fd, mode) == 0 && fsyncRetry(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }

    // Make the rename itself last. Some file systems cannot flush a
    // directory (EINVAL); the new content is in place either way.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const int rc = fsyncRetry(dir);
    const int err = errno;
    ::close(dir);
    return rc == 0 || err == EINVAL;
}

}  // namespace shardfall
