#include "platform/files/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace shardfall {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for one path
constexpr int kTemporaryTries = 5;
constexpr const char* kTemporaryInfix = ".tmp-";
constexpr size_t kTemporaryRandomChars = 6;  // mkostemp's XXXXXX

std::string reason(int err) { return std::strerror(err); }

int openRetry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Hands the descriptor over; it is no longer closed here.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now; false when close reports an error (a failed delayed write).
    bool reset() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes every byte from `offset` on (or at the file position when offset is
// -1), going on after short writes and interruptions.
bool writeAll(int fd, const std::string& data, off_t offset = -1) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;  // no progress: treat as a full disk
        p += n;
        left -= static_cast<size_t>(n);
        if (offset >= 0) offset += n;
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

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a rename or a new name in `dir` last. Some file systems cannot flush
// a directory (EINVAL); the change is in place either way.
bool syncDirectory(const std::string& dir) {
    Fd fd(openRetry(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return false;
    return fsyncRetry(fd.get()) == 0 || errno == EINVAL;
}

// The file that `path` finally names: symbolic links are followed (a
// relative one from the directory that holds it) until a name that is no
// link, or does not exist yet. False for a loop or an unreadable link.
bool resolveLinks(const std::string& path, std::string& target) {
    std::string p = path;
    for (int hop = 0; hop <= kMaxLinkHops; hop++) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            target = p;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = p;
            return true;
        }
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<size_t>(n) >= buf.size()) return false;  // gone, or changed meanwhile
        const std::string link(buf.data(), static_cast<size_t>(n));
        if (link.empty()) return false;
        p = link[0] == '/' ? link : directoryOf(p) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

bool isTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTemporaryInfix;
    return entry.size() == prefix.size() + kTemporaryRandomChars && entry.compare(0, prefix.size(), prefix) == 0;
}

// Removes the temporaries of `name` in `dir` that no saver holds: a saver
// locks its temporary from creation until it has been renamed, and a killed
// saver's lock ends with it.
void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d))
        if (isTemporaryOf(e->d_name, name)) candidates.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& entry : candidates) {
        const std::string p = dir + "/" + entry;
        Fd fd(openRetry(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.ok()) continue;
        struct stat held {}, named {};
        if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // in use
        // Still the same file under that name: then it is stale.
        if (::lstat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(p.c_str());
    }
}

// A new temporary file beside `target`, locked; its name in `tmp`. -1 with
// errno set when none can be made.
int createTemporary(const std::string& target, std::string& tmp) {
    for (int attempt = 0; attempt < kTemporaryTries; attempt++) {
        std::string tmpl = target + kTemporaryInfix + std::string(kTemporaryRandomChars, 'X');
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another save's clean-up may have taken it for stale between its
        // creation and the lock: then it has no name any more; make another.
        struct stat st {};
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            tmp = tmpl;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The careful in-place rewrite for when no temporary file can be made.
bool rewriteInPlace(const std::string& target, const std::string& data) {
    Fd fd(openRetry(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
    const off_t length = static_cast<off_t>(data.size());
    if (length > st.st_size) {
        // Reserve the room first: a full disk then fails here, before any
        // old byte is overwritten. File systems without reservation go on.
        const int rc = ::posix_fallocate(fd.get(), 0, length);
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) return false;
    }
    if (!writeAll(fd.get(), data, 0)) return false;
    if (::ftruncate(fd.get(), length) != 0) return false;
    if (fsyncRetry(fd.get()) != 0) return false;
    return fd.reset();
}

// Whether `name` is the file `st` describes (another of its names).
bool isSameFile(const std::string& name, const struct stat& st) {
    struct stat other {};
    return ::lstat(name.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

enum class CopyResult { Made, NameTaken, Failed };

// Copies the bytes of the open file `in` into a new file `copy` with the
// permission bits `mode`, made with exclusive creation. A copy that fails
// halfway is removed.
CopyResult copyBytes(int in, const std::string& copy, mode_t mode) {
    Fd out(openRetry(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.ok()) return errno == EEXIST ? CopyResult::NameTaken : CopyResult::Failed;
    bool ok = true;
    char buf[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(in, buf, sizeof buf, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out.get(), std::string(buf, static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
        offset += n;
    }
    ok = ok && fsyncRetry(out.get()) == 0;
    ok = out.reset() && ok;
    if (ok) return CopyResult::Made;
    ::unlink(copy.c_str());
    return CopyResult::Failed;
}

// The lock PosixFiles::lock hands out. It is given up explicitly, not only
// by closing: a child process forked meanwhile shares the descriptor's lock.
class HeldLock : public FileLock {
public:
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock() override { ::flock(fd_.get(), LOCK_UN); }

private:
    Fd fd_;
};

}  // namespace

Result<std::string> PosixFiles::read(const std::string& path, size_t maxBytes) {
    Fd fd(openRetry(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.ok()) return Error{"open " + path + ": " + reason(errno), errno == ENOENT};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Error{"read " + path + ": " + reason(errno)};
    if (S_ISDIR(st.st_mode)) return Error{"read " + path + ": " + reason(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Error{"read " + path + ": not a regular file"};
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)
        return Error{"read " + path + ": " + reason(EFBIG)};
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{"read " + path + ": " + reason(errno)};
        }
        if (n == 0) break;
        if (static_cast<size_t>(n) > maxBytes - out.size()) return Error{"read " + path + ": " + reason(EFBIG)};
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool PosixFiles::write(const std::string& path, const std::string& data) {
    Fd fd(openRetry(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.ok()) return false;
    const bool ok = writeAll(fd.get(), data);
    return fd.reset() && ok;
}

bool PosixFiles::writeAtomic(const std::string& path, const std::string& data) {
    std::string target;
    if (!resolveLinks(path, target)) return false;

    // The new file's mode: the old file's permission bits, or 0644 under the
    // umask when there is no old file.
    mode_t mode;
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return false;
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = 0644 & ~currentUmask();
    } else {
        return false;
    }

    const std::string dir = directoryOf(target);
    removeStaleTemporaries(dir, nameOf(target));

    std::string tmp;
    Fd fd(createTemporary(target, tmp));
    if (!fd.ok()) {
        const int err = errno;
        const bool noRoom = err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
        return noRoom && rewriteInPlace(target, data);
    }
    // The lock on the temporary lasts until it has been renamed (the
    // descriptor is closed after the rename).
    const bool written = writeAll(fd.get(), data) && ::fchmod(fd.get(), mode) == 0 && fsyncRetry(fd.get()) == 0;
    if (!written || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    const bool closed = fd.reset();
    return syncDirectory(dir) && closed;
}

bool PosixFiles::keepAside(const std::string& path, const std::string& suffix) {
    std::string target;
    if (!resolveLinks(path, target)) return false;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // nothing to keep
    if (!S_ISREG(st.st_mode)) return false;
    const std::string dir = directoryOf(target);

    // A second name: link() makes it only where no name is, so a taken one,
    // whatever it holds, is passed over.
    int n = 0;
    for (; n < kKeptNames; n++) {
        const std::string copy = keptName(target, suffix, n);
        if (::link(target.c_str(), copy.c_str()) == 0) return syncDirectory(dir);
        if (errno != EEXIST) break;
        if (isSameFile(copy, st)) return true;  // kept before, and not replaced since
    }
    if (n == kKeptNames) return false;

    // No second name on this file system: copy the bytes.
    Fd in(openRetry(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.ok()) return false;
    for (; n < kKeptNames; n++) {
        switch (copyBytes(in.get(), keptName(target, suffix, n), st.st_mode & 07777)) {
            case CopyResult::Made: return syncDirectory(dir);
            case CopyResult::NameTaken: continue;
            case CopyResult::Failed: return false;
        }
    }
    return false;
}

std::unique_ptr<FileLock> PosixFiles::lock(const std::string& path) {
    Fd fd(openRetry(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd.ok()) return nullptr;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    int rc;
    do rc = ::flock(fd.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) return nullptr;
    return std::make_unique<HeldLock>(fd.release());
}

std::vector<std::string> PosixFiles::list(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (::fstatat(::dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool PosixFiles::makeFolder(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFiles::remove(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace shardfall
