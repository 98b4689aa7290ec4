// Whole-file reads and writes on the real file system, and the crash-safe
// replacement used for the highscore table, in a fresh temporary directory.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "logic/stored/highscore.h"
#include "platform/files/posix_files.h"

using namespace shardfall;
namespace fs = std::filesystem;

// The system's rename, watched: this program's own definition stands in for
// the C library's, counts the calls and can be told to fail them.
namespace renames {
std::atomic<int> calls{0};
std::atomic<bool> fail{false};
}  // namespace renames

// The system's fsync, watched the same way: while `watching`, each flush
// (the file's device and inode) and each rename is written down in order.
namespace flushes {
struct Event {
    bool rename;
    dev_t dev;
    ino_t ino;
};
std::atomic<bool> watching{false};
std::vector<Event> events;  // by the thread under test only
}  // namespace flushes

// The system's link, which can be told to fail as on a file system without
// hard links (EPERM).
namespace links {
std::atomic<bool> fail{false};
}  // namespace links

// The system's flock, watched: while `tellWaiting` holds a pipe's write end,
// a lock that has to wait for another holder first writes one byte there
// (once), then waits as asked.
namespace flocks {
std::atomic<int> tellWaiting{-1};
}  // namespace flocks

extern "C" int link(const char* from, const char* to) noexcept {
    using Link = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
    if (links::fail) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

extern "C" int flock(int fd, int operation) noexcept {
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    const int tell = flocks::tellWaiting;
    if (tell >= 0 && (operation & LOCK_NB) == 0) {
        if (real(fd, operation | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK) return -1;
        flocks::tellWaiting = -1;
        const char waiting = 'w';
        if (::write(tell, &waiting, 1) != 1) return -1;
    }
    return real(fd, operation);
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (flushes::watching && ::fstat(fd, &st) == 0) flushes::events.push_back({false, st.st_dev, st.st_ino});
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    renames::calls++;
    if (flushes::watching) flushes::events.push_back({true, 0, 0});
    if (renames::fail) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

namespace {

class PosixFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "shardfall-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        oldMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }

    static void put(const std::string& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    }
    static std::string get(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    std::string dir;
    mode_t oldMask = 022;
    PosixFiles files;
};

constexpr uid_t kPlayerId = 65534;  // "nobody": an ordinary user without privileges

// Runs `body` in a child process, with `asPlayer` as an ordinary player: the
// tests also run as root, who may write into any directory and read any
// file, so a test of missing permissions drops root's privileges first.
// Returns the body's result, or 100 + the signal that ended the child.
int inChild(const std::function<int()>& body, bool asPlayer = false) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asPlayer && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kPlayerId, kPlayerId, kPlayerId) != 0 ||
             ::setresuid(kPlayerId, kPlayerId, kPlayerId) != 0))
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Gives `p` to the player when running as root (a no-op otherwise).
void giveToPlayer(const std::string& p) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(p.c_str(), kPlayerId, kPlayerId), 0) << p;
    }
}

// What `save` flushed and renamed, in order: "file" for `file` as it is
// afterwards, "dir" for the directory that holds it, "other", and "rename".
std::string flushedBy(const std::string& file, const std::function<bool()>& save) {
    flushes::events.clear();
    flushes::watching = true;
    const bool saved = save();
    flushes::watching = false;
    if (!saved) return "not saved";
    struct stat f {}, d {};
    if (::stat(file.c_str(), &f) != 0 || ::stat(fs::path(file).parent_path().c_str(), &d) != 0) return "gone";
    std::string out;
    for (const auto& e : flushes::events) {
        const bool isFile = e.dev == f.st_dev && e.ino == f.st_ino, isDir = e.dev == d.st_dev && e.ino == d.st_ino;
        out += out.empty() ? "" : " ";
        out += e.rename ? "rename" : isFile ? "file" : isDir ? "dir" : "other";
    }
    return out;
}

// Closes a descriptor at the end of a test.
struct Fd {
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }
    int fd;
};

std::string bigData(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// -------------------------------------------------------------------- read ----

TEST_F(PosixFilesTest, ReadsWholeFileWithAnyBytes) {
    const std::string data = std::string("x\0y\n", 4) + bigData(200000);
    put(path("f"), data);
    Result<std::string> r = files.read(path("f"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), data);
}

TEST_F(PosixFilesTest, ReadErrorsNameThePath) {
    Result<std::string> missing = files.read(path("missing.json"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "open " + path("missing.json") + ": No such file or directory");

    fs::create_directory(path("sub"));
    Result<std::string> directory = files.read(path("sub"));
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().text, "read " + path("sub") + ": Is a directory");
}

TEST_F(PosixFilesTest, ReadsOnlyRegularFilesWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path("highscore.json").c_str(), 0644), 0);
    // In a child with an alarm: a read that waited for a writer would hang.
    const int rc = inChild([&] {
        ::alarm(10);
        Result<std::string> fifo = files.read(path("highscore.json"));
        if (fifo.ok()) return 1;
        return fifo.error().text == "read " + path("highscore.json") + ": not a regular file" ? 0 : 2;
    });
    EXPECT_EQ(rc, 0) << "1: read a FIFO, 2: wrong error text, 114: hung";
    Result<std::string> device = files.read("/dev/zero", 1 << 20);
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error().text, "read /dev/zero: not a regular file");
}

TEST_F(PosixFilesTest, ReadRefusesFilesOverTheLimitUnread) {
    put(path("f"), bigData(1000));
    struct Case {
        size_t limit;
        bool ok;
    } cases[] = {{1000, true}, {1001, true}, {999, false}, {0, false}, {Files::kAnySize, true}};
    for (const auto& c : cases) {
        Result<std::string> r = files.read(path("f"), c.limit);
        ASSERT_EQ(r.ok(), c.ok) << c.limit;
        if (r.ok()) {
            EXPECT_EQ(r.value(), bigData(1000));
        } else {
            EXPECT_EQ(r.error().text, "read " + path("f") + ": File too large");
        }
    }
    put(path("empty"), "");
    EXPECT_TRUE(files.read(path("empty"), 0).ok());
}

// ------------------------------------------------------------- plain write ----

TEST_F(PosixFilesTest, PlainWriteCreatesAndTruncates) {
    ASSERT_TRUE(files.write(path("s.json"), "a long first content"));
    EXPECT_EQ(modeOf(path("s.json")), 0644u);
    ASSERT_TRUE(files.write(path("s.json"), "short"));
    EXPECT_EQ(get(path("s.json")), "short");
    EXPECT_FALSE(files.write(path("no/such/dir.json"), "x"));
}

// ---------------------------------------------------------- atomic replace ----

TEST_F(PosixFilesTest, AtomicWriteReplacesContent) {
    put(path("highscore.json"), bigData(50000));
    ASSERT_TRUE(files.writeAtomic(path("highscore.json"), "[]"));
    EXPECT_EQ(get(path("highscore.json")), "[]");
    ASSERT_TRUE(files.writeAtomic(path("highscore.json"), bigData(300000)));
    EXPECT_EQ(get(path("highscore.json")), bigData(300000));
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});  // no temporary file left
}

TEST_F(PosixFilesTest, AtomicWriteNewFileModeFollowsUmask) {
    struct Case {
        mode_t mask, mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0644}};
    for (const auto& c : cases) {
        ::umask(c.mask);
        const std::string p = path("new-" + std::to_string(c.mask));
        ASSERT_TRUE(files.writeAtomic(p, "data"));
        EXPECT_EQ(modeOf(p), c.mode) << std::oct << c.mask;
        EXPECT_EQ(get(p), "data");
    }
}

TEST_F(PosixFilesTest, AtomicWriteKeepsExistingPermissions) {
    for (mode_t mode : {0600, 0640, 0604, 0666}) {
        const std::string p = path("kept");
        put(p, "old");
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
        ASSERT_TRUE(files.writeAtomic(p, "new"));
        EXPECT_EQ(modeOf(p), mode) << std::oct << mode;
        EXPECT_EQ(get(p), "new");
    }
}

TEST_F(PosixFilesTest, AtomicWriteRelativeToWorkingDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const bool ok = files.writeAtomic("highscore.json", "[]");
    fs::current_path(before);
    ASSERT_TRUE(ok);
    EXPECT_EQ(get(path("highscore.json")), "[]");
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

// A child process that may write only `limit` bytes to any file: its write()
// fails with EFBIG midway through a larger file (SIGXFSZ ignored).
static int atomicWriteWithFileSizeLimit(const std::string& p, const std::string& data, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {};
        ::getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(3);
        PosixFiles child;
        ::_exit(child.writeAtomic(p, data) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(PosixFilesTest, FailureMidWriteLeavesOldFileAndNoTemporary) {
    const std::string old = "[\n  {\n    \"Name\": \"OLD\",\n    \"Level\": 1,\n    \"Score\": 5\n  }\n]";
    put(path("highscore.json"), old);
    ASSERT_EQ(::chmod(path("highscore.json").c_str(), 0600), 0);
    const std::string data = bigData(100000);

    // The same child with room for the whole file succeeds: the limit is
    // what makes the next one fail.
    put(path("control.json"), old);
    EXPECT_EQ(atomicWriteWithFileSizeLimit(path("control.json"), data, 1 << 20), 1);
    EXPECT_EQ(get(path("control.json")), data);
    fs::remove(path("control.json"));

    EXPECT_EQ(atomicWriteWithFileSizeLimit(path("highscore.json"), data, 4096), 0);  // returned false
    EXPECT_EQ(get(path("highscore.json")), old);
    EXPECT_EQ(modeOf(path("highscore.json")), 0600u);
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

TEST_F(PosixFilesTest, FailedRenameRemovesTheTemporary) {
    // The temporary file is written in full, then the rename fails.
    put(path("highscore.json"), "old");
    renames::calls = 0;
    renames::fail = true;
    const bool saved = files.writeAtomic(path("highscore.json"), "[]");
    renames::fail = false;
    EXPECT_FALSE(saved);
    EXPECT_EQ(renames::calls, 1);
    EXPECT_EQ(get(path("highscore.json")), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

TEST_F(PosixFilesTest, EverySaveIsOnTheDiskBeforeItCounts) {
    // The new file's bytes before its rename, the rename before the save
    // counts, and a copy kept aside once its name is made.
    EXPECT_EQ(flushedBy(path("highscore.json"), [&] { return files.writeAtomic(path("highscore.json"), "new"); }),
              "file rename dir");
    EXPECT_EQ(flushedBy(path("highscore.json"), [&] { return files.writeAtomic(path("highscore.json"), "[]"); }),
              "file rename dir");
    EXPECT_EQ(flushedBy(path("highscore.json.unreadable"),
                        [&] { return files.keepAside(path("highscore.json"), ".unreadable"); }),
              "dir");
}

TEST_F(PosixFilesTest, AtomicWriteLeavesADirectoryUnderTheNameAlone) {
    fs::create_directory(path("highscore.json"));
    put(path("highscore.json") + "/inside", "keep");
    EXPECT_FALSE(files.writeAtomic(path("highscore.json"), "[]"));
    EXPECT_TRUE(fs::is_directory(path("highscore.json")));
    EXPECT_EQ(get(path("highscore.json") + "/inside"), "keep");
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

TEST_F(PosixFilesTest, MissingDirectoryFails) {
    EXPECT_FALSE(files.writeAtomic(path("nowhere/highscore.json"), "[]"));
    EXPECT_TRUE(listing().empty());
}

// -------------------------------------------------------- symbolic links ----

TEST_F(PosixFilesTest, AtomicWriteReplacesALinksTargetAndKeepsTheLink) {
    fs::create_directories(path("store/deeper"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        std::string target;  // the file that must get the content
    } cases[] = {
        {"relative link", {{"highscore.json", "store/table.json"}}, "store/table.json"},
        {"absolute link", {{"highscore.json", path("store/table.json")}}, "store/table.json"},
        {"chain: relative to each link's directory",
         {{"highscore.json", "store/link"}, {"store/link", "deeper/table.json"}}, "store/deeper/table.json"},
        {"dangling link: the target is made", {{"highscore.json", "store/new.json"}}, "store/new.json"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, to] : c.links) {
            fs::remove(path(name));
            fs::create_symlink(to, path(name));
        }
        if (c.target != "store/new.json") put(path(c.target), "old");
        ASSERT_TRUE(files.writeAtomic(path("highscore.json"), "new")) << c.what;
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(path(name))) << c.what << ": " << name;
            EXPECT_EQ(fs::read_symlink(path(name)).string(), to) << c.what;
        }
        EXPECT_EQ(get(path(c.target)), "new") << c.what;
        EXPECT_EQ(get(path("highscore.json")), "new") << c.what;
        for (const auto& d : {dir, path("store"), path("store/deeper")})
            for (const auto& e : fs::directory_iterator(d))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << c.what << e.path();
        fs::remove(path(c.target));
    }
}

TEST_F(PosixFilesTest, AtomicWriteFailsOnALinkLoopAndLeavesOnlyRegularFiles) {
    fs::create_symlink("b", path("a"));
    fs::create_symlink("a", path("b"));
    EXPECT_FALSE(files.writeAtomic(path("a"), "x"));
    EXPECT_TRUE(fs::is_symlink(path("a")));
    EXPECT_TRUE(fs::is_symlink(path("b")));

    ASSERT_EQ(::mkfifo(path("fifo.json").c_str(), 0644), 0);
    EXPECT_FALSE(files.writeAtomic(path("fifo.json"), "x"));
    EXPECT_TRUE(fs::is_fifo(path("fifo.json")));
    EXPECT_EQ(listing(), (std::set<std::string>{"a", "b", "fifo.json"}));
}

// --------------------------------------------------- stale temporary files ----

TEST_F(PosixFilesTest, AtomicWriteRemovesOnlyItsOwnStaleTemporaries) {
    put(path("highscore.json"), "old");
    const std::set<std::string> kept = {
        "highscore.json.tmp-12345",    // five characters: not of our making
        "highscore.json.tmp-1234567",  // seven
        "other.json.tmp-abc123",       // another file's
        "highscore.json.tmp-inuse1",   // locked by a saver at work
    };
    for (const auto& name : kept) put(path(name), "keep");
    for (const auto* name : {"highscore.json.tmp-abc123", "highscore.json.tmp-ZZ9zz0"}) put(path(name), "stale");
    Fd inUse(::open(path("highscore.json.tmp-inuse1").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(inUse.get(), LOCK_EX), 0);

    ASSERT_TRUE(files.writeAtomic(path("highscore.json"), "new"));
    std::set<std::string> expected = kept;
    expected.insert("highscore.json");
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(get(path("highscore.json")), "new");
}

// ------------------------------------------------ no room for a temporary ----

TEST_F(PosixFilesTest, ReadOnlyDirectoryRewritesAWritableFileInPlace) {
    const std::string old = bigData(5000);
    put(path("highscore.json"), old);
    put(path("linked.json"), "linked");
    ASSERT_EQ(::link(path("linked.json").c_str(), path("linked-too.json").c_str()), 0);
    for (const auto* name : {"highscore.json", "linked.json", "linked-too.json"}) giveToPlayer(path(name));
    giveToPlayer(dir);
    ASSERT_EQ(::chmod(path("highscore.json").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);

    const int rc = inChild(
        [&] {
            // The case is what it says: no file can be made in the directory.
            std::string probe = path("probe-XXXXXX");
            if (::mkstemp(probe.data()) >= 0 || errno != EACCES) return 1;
            if (!files.writeAtomic(path("highscore.json"), "shorter")) return 2;
            if (get(path("highscore.json")) != "shorter") return 5;  // cut to its new length
            const std::string flushed = flushedBy(
                path("highscore.json"), [&] { return files.writeAtomic(path("highscore.json"), bigData(9000)); });
            if (flushed == "not saved") return 3;
            if (flushed != "file") return 6;
            // A file with a second name is left alone.
            if (files.writeAtomic(path("linked.json"), "changed")) return 4;
            return 0;
        },
        /*asPlayer=*/true);
    EXPECT_EQ(rc, 0) << "1: directory writable, 2-3: in-place write failed, 4: wrote a linked file, "
                        "5: old bytes left after the end, 6: not flushed";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(get(path("highscore.json")), bigData(9000));
    EXPECT_EQ(modeOf(path("highscore.json")), 0640u);
    EXPECT_EQ(get(path("linked.json")), "linked");
    EXPECT_EQ(listing(), (std::set<std::string>{"highscore.json", "linked.json", "linked-too.json"}));
}

TEST_F(PosixFilesTest, ReadOnlyDirectoryAndFileSaveNothing) {
    put(path("highscore.json"), "old");
    giveToPlayer(path("highscore.json"));
    giveToPlayer(dir);
    ASSERT_EQ(::chmod(path("highscore.json").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const int rc = inChild([&] { return files.writeAtomic(path("highscore.json"), "new") ? 1 : 0; },
                           /*asPlayer=*/true);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(get(path("highscore.json")), "old");
}

// ------------------------------------------------------------ keep aside ----

TEST_F(PosixFilesTest, KeepAsideKeepsTheFirstCopyAndSurvivesTheSave) {
    // Nothing there: nothing to keep.
    EXPECT_TRUE(files.keepAside(path("highscore.json"), ".unreadable"));
    EXPECT_TRUE(listing().empty());

    put(path("highscore.json"), "mine");
    ASSERT_TRUE(files.keepAside(path("highscore.json"), ".unreadable"));
    ASSERT_TRUE(files.writeAtomic(path("highscore.json"), "new"));
    EXPECT_EQ(get(path("highscore.json")), "new");
    EXPECT_EQ(get(path("highscore.json.unreadable")), "mine");

    // A later copy never replaces the first: it goes beside it.
    put(path("highscore.json"), "second");
    EXPECT_TRUE(files.keepAside(path("highscore.json"), ".unreadable"));
    EXPECT_EQ(get(path("highscore.json.unreadable")), "mine");
    EXPECT_EQ(get(path("highscore.json.unreadable.1")), "second");

    // Behind a link the copy lies beside the file the link names.
    fs::create_directory(path("store"));
    put(path("store/table.json"), "linked");
    fs::create_symlink("store/table.json", path("link.json"));
    ASSERT_TRUE(files.keepAside(path("link.json"), ".unreadable"));
    EXPECT_EQ(get(path("store/table.json.unreadable")), "linked");
    EXPECT_FALSE(fs::exists(path("link.json.unreadable")));
}

TEST_F(PosixFilesTest, KeepAsideFailsWhereNoCopyCanBeMade) {
    put(path("highscore.json"), "mine");
    giveToPlayer(path("highscore.json"));
    giveToPlayer(dir);
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const int rc = inChild([&] { return files.keepAside(path("highscore.json"), ".unreadable") ? 1 : 0; },
                           /*asPlayer=*/true);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

TEST_F(PosixFilesTest, KeepAsideTakesTheFirstFreeNameAndOverwritesNothing) {
    // What lies under the copies' names before: a file, a directory, a link.
    const auto file = [this](const std::string& name) { put(path(name), "earlier " + name); };
    const auto directory = [this](const std::string& name) {
        fs::create_directory(path(name));
        put(path(name) + "/inside", "kept");
    };
    const auto danglingLink = [this](const std::string& name) { fs::create_symlink("gone", path(name)); };
    using Make = std::function<void(const std::string&)>;
    // Every name below the directory: "link", "directory" or a file's bytes.
    const auto contents = [this] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const bool link = fs::is_symlink(e.symlink_status());
            out[fs::relative(e.path(), dir).string()] =
                link ? "link" : e.is_directory() ? "directory" : get(e.path().string());
        }
        return out;
    };
    const std::string kept = "highscore.json.unreadable";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Make>> before;
        std::string copy;  // the name the damaged file is kept under; "" for none
    } cases[] = {
        {"no earlier copy", {}, kept},
        {"a file from an earlier damage", {{kept, file}}, kept + ".1"},
        {"a directory", {{kept, directory}}, kept + ".1"},
        {"a dangling link", {{kept, danglingLink}}, kept + ".1"},
        {"a file and a directory", {{kept, file}, {kept + ".1", directory}}, kept + ".2"},
        {"a gap is used", {{kept, file}, {kept + ".2", file}}, kept + ".1"},
        {"every name taken", {}, ""},
    };
    for (const bool hardLinks : {true, false}) {
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (hardLinks ? "" : ", no hard links");
            fs::remove_all(dir);
            fs::create_directory(dir);
            auto before = c.before;
            if (c.copy.empty())
                for (int n = 0; n < Files::kKeptNames; n++) before.push_back({Files::keptName(kept, "", n), file});
            for (const auto& [name, make] : before) make(name);
            const std::map<std::string, std::string> others = contents();  // every other name, as it was
            put(path("highscore.json"), "damaged");

            links::fail = !hardLinks;
            const bool keptIt = files.keepAside(path("highscore.json"), ".unreadable");
            links::fail = false;
            EXPECT_EQ(keptIt, !c.copy.empty()) << what;
            ASSERT_TRUE(files.writeAtomic(path("highscore.json"), "new")) << what;

            auto expected = others;
            expected["highscore.json"] = "new";
            if (!c.copy.empty()) expected[c.copy] = "damaged";
            EXPECT_EQ(contents(), expected) << what;
        }
    }
}

TEST_F(PosixFilesTest, KeepAsideTwiceOfTheSameFileMakesOneCopy) {
    // A save that failed after the copy was made: the next one finds the
    // file kept already.
    put(path("highscore.json"), "damaged");
    ASSERT_TRUE(files.keepAside(path("highscore.json"), ".unreadable"));
    ASSERT_TRUE(files.keepAside(path("highscore.json"), ".unreadable"));
    EXPECT_EQ(listing(), (std::set<std::string>{"highscore.json", "highscore.json.unreadable"}));
}

// ------------------------------------------------------------------ lock ----

TEST_F(PosixFilesTest, TheLockFileIsMadeAndHeldUntilTheLockEnds) {
    const std::string lockFile = path("highscore.json.lock");
    auto lock = files.lock(lockFile);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(modeOf(lockFile), 0644u);
    EXPECT_EQ(get(lockFile), "");
    // Another open of the file (as another game's) cannot have it meanwhile.
    Fd other(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(other.get(), 0);
    EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    lock.reset();
    EXPECT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::flock(other.get(), LOCK_UN), 0);
    // The file stays, and serves again.
    EXPECT_TRUE(fs::exists(lockFile));
    EXPECT_NE(files.lock(lockFile), nullptr);
}

TEST_F(PosixFilesTest, TheLockIsRefusedWhereNoLockFileCanBeHad) {
    struct Case {
        const char* what;
        std::function<void()> make;  // in the directory, which the player owns
        bool readOnly;  // the directory, for the player
        bool locked;
    } cases[] = {
        {"a lock file there already", [&] { put(path("highscore.json.lock"), ""); }, false, true},
        {"read-only directory, with a lock file", [&] { put(path("highscore.json.lock"), ""); }, true, true},
        {"read-only directory, no lock file", [] {}, true, false},
        {"a directory under the name", [&] { fs::create_directory(path("highscore.json.lock")); }, false, false},
        {"a FIFO under the name", [&] { ::mkfifo(path("highscore.json.lock").c_str(), 0644); }, false, false},
        {"a symbolic link under the name", [&] { fs::create_symlink("elsewhere", path("highscore.json.lock")); },
         false, false},
    };
    for (const auto& c : cases) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        fs::create_directory(dir);
        c.make();
        for (const auto& e : fs::directory_iterator(dir)) giveToPlayer(e.path().string());
        giveToPlayer(dir);
        if (c.readOnly) {
            ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        }
        const int rc = inChild(
            [&] {
                ::alarm(10);  // a lock that waited on a FIFO would hang
                return files.lock(path("highscore.json.lock")) ? 1 : 0;
            },
            /*asPlayer=*/true);
        EXPECT_EQ(rc, c.locked ? 1 : 0) << c.what << " (114: hung)";
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        EXPECT_FALSE(fs::exists(path("elsewhere"))) << c.what;
    }
}

TEST_F(PosixFilesTest, AStoreWaitsForAnotherGamesStoreAndKeepsItsEntry) {
    // Both games read the default table at start. This one holds the lock
    // as if in the middle of its own store, while the other, in a child
    // process, stores its entry; once it is waiting for the lock, this one
    // writes its table and lets go.
    const HighscoreEntry waited{"WAITED", 4, 1400000}, first{"FIRST", 5, 1600000};
    auto held = files.lock(path("highscore.json.lock"));
    ASSERT_NE(held, nullptr);
    int waiting[2];
    ASSERT_EQ(::pipe(waiting), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(waiting[0]);
        ::alarm(60);
        flocks::tellWaiting = waiting[1];
        if (::chdir(dir.c_str()) != 0) ::_exit(2);
        PosixFiles other;
        const auto shown = StoreHighscore(other, defaultHighscores(), 3, waited);
        ::_exit(shown.size() == 10 ? 0 : 3);
    }
    ::close(waiting[1]);
    char byte = 0;
    const ssize_t told = ::read(waiting[0], &byte, 1);  // 0: it finished without waiting
    ::close(waiting[0]);
    const auto withFirst = InsertHighscore(defaultHighscores(), 2, first);
    ASSERT_TRUE(files.writeAtomic(path("highscore.json"), encodeHighscores(withFirst)));
    held.reset();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(told, 1) << "the store did not wait for the lock";

    std::vector<HighscoreEntry> stored;
    ASSERT_TRUE(decodeHighscores(get(path("highscore.json")), stored));
    EXPECT_EQ(stored, InsertHighscore(withFirst, 4, waited));
}
