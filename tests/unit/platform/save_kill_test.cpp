// Saving the highscore table while the process is killed at random moments:
// the file always holds the old table or the new one, whole, and the next
// save leaves no temporary file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "logic/stored/highscore.h"
#include "platform/files/posix_files.h"

using namespace shardfall;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int temporariesIn(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("highscore.json.tmp-", 0) == 0) n++;
    return n;
}

}  // namespace

TEST(SaveUnderKill, TableIsOldOrNewAndTheNextSaveLeavesNoTemporary) {
    // On a memory file system when there is one: flushing to a disk would
    // make a thousand rounds slow without changing what is tested.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "shardfall-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path table = dir / kHighscoreFile;

    const std::vector<HighscoreEntry> tables[2] = {defaultHighscores(), {{"ONE", 15, 9'999'999}}};
    const std::string bytes[2] = {encodeHighscores(tables[0]), encodeHighscores(tables[1])};
    PosixFiles files;
    ASSERT_TRUE(files.writeAtomic(table.string(), bytes[0]));

    std::mt19937 random(20261216);
    int leftBehind = 0;
    for (int round = 0; round < 1000; round++) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(1);
            PosixFiles childFiles;
            for (unsigned k = 0;; k++) SaveHighscores(childFiles, tables[k % 2]);
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself in round " << round;

        const std::string now = contentOf(table);
        ASSERT_TRUE(now == bytes[0] || now == bytes[1]) << "round " << round << ": " << now.substr(0, 200);
        leftBehind += temporariesIn(dir) > 0;
        ASSERT_TRUE(files.writeAtomic(table.string(), now));
        ASSERT_EQ(temporariesIn(dir), 0) << "round " << round;
    }
    // How often a kill fell between making a temporary and renaming it.
    RecordProperty("KillsThatLeftATemporary", leftBehind);
    std::printf("%d of 1000 kills left a temporary file; the next save removed it\n", leftBehind);
    EXPECT_FALSE(fs::exists(dir / "highscore.json.unreadable"));
    fs::remove_all(dir);
}
