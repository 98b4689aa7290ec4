// Whole-file reads and writes on the real file system, and the crash-safe
// replacement used for the highscore table, in a fresh temporary directory.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "posix_files.h"

using namespace shardfall;
namespace fs = std::filesystem;

namespace {

// Runs PosixFiles against real files in a directory made anew for each test. SetUp creates the
// directory and fixes the umask, so that expected modes do not depend on who runs the tests;
// TearDown undoes both. The helpers prepare and inspect files through the standard library and
// stat, not through PosixFiles, so a mistake there cannot confirm itself. Tests of the atomic
// write also compare the directory's listing, which would show a forgotten temporary file.
class PosixFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "shardfall-files-XXXXXX").string();
        // mkdtemp replaces the six X in place, which is why it gets the string's own writable
        // buffer and why dir is set only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The umask belongs to the whole process, so the old value is kept for TearDown to put
        // back.
        oldMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask);
        // With an error code these calls do not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        // Has to come before the removal: deleting entries needs write and search permission on
        // the directory.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }

    static void put(const std::string& p, const std::string& data) {
        // The stream is a temporary that closes at the end of this statement, so the data is in
        // the file before the caller goes on.
        std::ofstream(p, std::ios::binary) << data;
    }
    static std::string get(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // Stream buffer iterators pass on every byte, white space included, which formatted
        // reading with >> would skip.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static mode_t modeOf(const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
        return st.st_mode & 07777;
    }
    // Lists names of the top level only, hidden ones included; the set makes comparisons
    // independent of directory order.
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    std::string dir;
    mode_t oldMask = 022;
    PosixFiles files;
};

// Repeats a to z, so index 27 holds 'b'. As 4096 is no multiple of 26, blocks of that size that
// change places change the text.
std::string bigData(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// -------------------------------------------------------------------- read ----

TEST_F(PosixFilesTest, ReadsWholeFileWithAnyBytes) {
    // The length 4 keeps the zero byte in the middle, where a plain literal would end the string.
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
    // Opening a directory for reading succeeds and only the read fails, hence "read" and not
    // "open" in the message.
    Result<std::string> directory = files.read(path("sub"));
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().text, "read " + path("sub") + ": Is a directory");
}

// ------------------------------------------------------------- plain write ----

TEST_F(PosixFilesTest, PlainWriteCreatesAndTruncates) {
    ASSERT_TRUE(files.write(path("s.json"), "a long first content"));
    EXPECT_EQ(modeOf(path("s.json")), 0644u);
    // Shorter than the first content on purpose: without truncation the file would read "shortg
    // first content".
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
    // The expected mode is 0644 without the mask's bits, so 027 gives 0640. A mask of 0 still
    // gives 0644, not 0666.
    struct Case {
        mode_t mask, mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0644}};
    for (const auto& c : cases) {
        ::umask(c.mask);
        // A name of its own for every mask keeps each file new, since an existing file would hand
        // on its old mode. The number is printed in decimal: 022 becomes new-18.
        const std::string p = path("new-" + std::to_string(c.mask));
        ASSERT_TRUE(files.writeAtomic(p, "data"));
        EXPECT_EQ(modeOf(p), c.mode) << std::oct << c.mask;
        EXPECT_EQ(get(p), "data");
    }
}

TEST_F(PosixFilesTest, AtomicWriteKeepsExistingPermissions) {
    // 0666 is the telling value: under the umask of 022 a newly created file could not get those
    // write bits from its creation mode alone.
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
    // The working directory is shared by the whole process. It is put back before the first
    // ASSERT, which could leave the test early.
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
        // Lowers only the soft limit, which needs no privilege.
        rl.rlim_cur = limit;
        // _exit, unlike exit, skips the exit handlers and output buffers that the child copied
        // from the test program.
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(3);
        PosixFiles child;
        ::_exit(child.writeAtomic(p, data) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Gives 1 when the write succeeded, 0 when it returned false, 3 when the limit could not be
    // set, and 100 plus the signal number when the child was killed: 106 for an abort.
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
    // Removed so that the listing at the end holds the highscore file alone.
    fs::remove(path("control.json"));

    EXPECT_EQ(atomicWriteWithFileSizeLimit(path("highscore.json"), data, 4096), 0);  // returned false
    EXPECT_EQ(get(path("highscore.json")), old);
    // The mode set above differs from the 0644 of a new file, so a file that had been recreated
    // would show here.
    EXPECT_EQ(modeOf(path("highscore.json")), 0600u);
    EXPECT_EQ(listing(), std::set<std::string>{"highscore.json"});
}

TEST_F(PosixFilesTest, FailedRenameRemovesTheTemporary) {
    // The target is a directory: the temporary file is written in full, then
    // the rename fails.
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
