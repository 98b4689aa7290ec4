// Damaged, odd and unreachable "highscore.json", "audio_settings.json",
// "volume.json", "controls.json" and "window_settings.json" on the real file system: the game reads the defaults
// where a file is unusable, never hangs or crashes on one, and destroys
// nothing it could not read. And two games sharing one folder keep each
// other's highscores.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logic/audio/audio.h"
#include "logic/rules/controls.h"
#include "logic/stored/highscore.h"
#include "logic/stored/json_read.h"
#include "platform/files/posix_files.h"
#include "platform/input/sdl_keyboard.h"
#include "platform/video/window_settings.h"

using namespace shardfall;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kPlayerId = 65534;  // "nobody"

void put(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a file looks like from outside: its kind and, for a regular file, its
// bytes. Used to see that reading it changed nothing.
std::string snapshot(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
    if (S_ISDIR(st.st_mode)) return "directory";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    return "file " + std::to_string(st.st_mode & 07777) + " " + get(p);
}

std::string deepThen(const std::string& open, const std::string& close, const std::string& tail) {
    return open + std::string(100000, '[') + std::string(100000, ']') + tail + close;
}

std::string manyKeys(const std::string& open, const std::string& close, const std::string& last) {
    std::string s = open;
    for (int i = 0; i < 400000; i++) s += "\"k" + std::to_string(i) + "\":0,";
    return s + last + close;
}

struct Variant {
    const char* what;
    std::function<void(const fs::path& dir, const fs::path& file)> make;
    bool usable;  // holds what the file as the game writes it holds
};

const std::string kTable = R"([{"Name":"KEEP","Level":3,"Score":77}])";

std::vector<Variant> variants(const std::string& good, const std::string& open, const std::string& close,
                              const std::string& member) {
    auto bytes = [](std::string data) {
        return [data](const fs::path&, const fs::path& f) { put(f, data); };
    };
    return {
        {"as the game writes it", bytes(good), true},
        {"wrong type", bytes(open + member.substr(0, member.find(':') + 1) + "123" + close), false},
        {"number beyond 64 bits", bytes(open + "\"Score\": 1e999, \"Level\": 99999999999999999999" + close), false},
        {"huge number elsewhere", bytes(open + "\"x\": 99999999999999999999999, " + member + close), true},
        {"deep nesting alone", bytes(std::string(100000, '[') + std::string(100000, ']')), false},
        {"deep nesting followed by a key", bytes(deepThen(open + "\"x\": ", close, ", " + member)), false},
        {"400k keys", bytes(manyKeys(open, close, member)), false},
        // Valid JSON a byte longer than a stored file may be: refused unread.
        {"a byte over the limit", bytes(good + std::string(kJsonFileLimits.maxBytes + 1 - good.size(), ' ')), false},
        {"invalid UTF-8 in a key", bytes(open + "\"n\xFF\xC0\": 1, " + member + close), true},
        {"invalid UTF-8 outside strings", bytes(good + "\xFF"), false},
        {"NUL byte", bytes(std::string("\0", 1) + good), false},
        {"escaped NUL in a key", bytes(open + "\"a\\u0000b\": 1, " + member + close), true},
        {"lone surrogate", bytes(open + "\"\\ud800\": \"\\udfff\", " + member + close), true},
        {"not JSON", bytes("\x89PNG\r\n\x1a\n"), false},
        {"empty", bytes(""), false},
        {"cut short", bytes(good.substr(0, good.size() / 2)), false},
        {"a directory", [](const fs::path&, const fs::path& f) { fs::create_directory(f); }, false},
        {"a FIFO", [](const fs::path&, const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, false},
        {"a symbolic link to the file",
         [good](const fs::path& d, const fs::path& f) {
             put(d / "real.json", good);
             fs::create_symlink("real.json", f);
         },
         true},
        {"a dangling symbolic link", [](const fs::path&, const fs::path& f) { fs::create_symlink("gone", f); },
         false},
        {"a link to /dev/zero", [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         false},
        {"no permission",
         [good](const fs::path&, const fs::path& f) {
             put(f, good);
             fs::permissions(f, fs::perms::none);
         },
         false},
        {"a read-only directory",
         [good](const fs::path& d, const fs::path& f) {
             put(f, good);
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         true},
    };
}

// Runs `body` in a child process as an ordinary player, in `dir`: as root
// every file would be readable. Returns its result, 100 + a signal, or 98 and
// 99 when the child could not be set up.
int asPlayerIn(const fs::path& dir, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);  // a read that waits for ever fails the test instead of hanging it
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kPlayerId, kPlayerId, kPlayerId) != 0 ||
             ::setresuid(kPlayerId, kPlayerId, kPlayerId) != 0))
            ::_exit(99);
        if (::chdir(dir.c_str()) != 0) ::_exit(98);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class StoredFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "shardfall-stored-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);  // the player passes through
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // A fresh directory for one case, made over to the player.
    fs::path caseDir(int n) {
        const fs::path d = root / std::to_string(n);
        fs::create_directory(d);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(d.c_str(), kPlayerId, kPlayerId), 0);
        }
        return d;
    }
    static void giveAway(const fs::path& d) {
        if (::geteuid() != 0) return;
        for (const auto& e : fs::directory_iterator(d)) EXPECT_EQ(::lchown(e.path().c_str(), kPlayerId, kPlayerId), 0);
    }
    fs::path root;
};

}  // namespace

// Each stored file in each variant: read as the game reads it (the file's
// content where it is usable, else the defaults) without changing it, then
// saved over; whatever was there and could not be read survives, in place
// or beside it.
TEST_F(StoredFiles, DamagedFilesGiveTheDefaultsAndAreKept) {
    const std::vector<HighscoreEntry> table = {{"KEEP", 3, 77}};
    struct StoredFile {
        const char* name;
        std::string good, open, close, member;  // the file as the game writes it, and its parts
        // The file read as the game does: true when it gives what the
        // variant holds (the stored values, or else the defaults).
        std::function<bool(Files&, bool usable)> readsAsExpected;
        std::function<void(Files&)> save;
        // Variants whose member of the wrong kind costs only that member:
        // the file is still read (as the defaults), and the next save
        // replaces it.
        std::set<std::string> readAsDefaults;
    } stored[] = {
        {kHighscoreFile, kTable, "[{", "}]", R"("Name": "KEEP", "Level": 3, "Score": 77)",
         [&](Files& files, bool usable) { return LoadHighscores(files) == (usable ? table : defaultHighscores()); },
         [](Files& files) { SaveHighscores(files, {{"NEW", 1, 1}}); },
         {}},
        {kAudioSettingsFile, R"({"Muted": true})", "{", "}", R"("Muted": true)",
         [](Files& files, bool usable) {
             // Unusable: each default as it is given.
             return LoadMutedState(files, false) == usable && LoadMutedState(files, true);
         },
         [](Files& files) { saveMutedState(files, false); },
         {}},
        {kVolumeFile, R"({"MusicVolume": 3, "EffectsVolume": 7})", "{", "}",
         R"("MusicVolume": 3, "EffectsVolume": 7)",
         [](Files& files, bool usable) {
             return LoadVolumes(files) == (usable ? VolumeSettings{3, 7} : VolumeSettings{});
         },
         [](Files& files) { SaveVolumes(files, {1, 2}); },
         {"wrong type"}},
        {kControlsFile, R"({"Fire": "Left Ctrl"})", "{", "}", R"("Fire": "Left Ctrl")",
         [](Files& files, bool usable) {
             SdlKeyNames names;
             return LoadKeyBindings(files, names).key(Action::Fire) == (usable ? SDLK_LCTRL : SDLK_SPACE);
         },
         [](Files& files) {
             SdlKeyNames names;
             SaveKeyBindings(files, KeyBindings(names));
         },
         {"wrong type", "number beyond 64 bits"}},
    };
    int n = 0;
    for (const StoredFile& f : stored) {
        int variantsTried = 0;
        for (const Variant& v : variants(f.good, f.open, f.close, f.member)) {
            variantsTried++;
            const std::string what = std::string(f.name) + ", " + v.what;
            const fs::path dir = caseDir(n++);
            const fs::path file = dir / f.name;
            v.make(dir, file);
            giveAway(dir);
            const std::string before = snapshot(file);
            const int read = asPlayerIn(dir, [&] {
                PosixFiles files;
                return f.readsAsExpected(files, v.usable) ? 0 : 1;
            });
            EXPECT_EQ(read, 0) << what << ": 1 not read as expected, 114 hung";
            EXPECT_EQ(snapshot(file), before) << what << ": reading changed the file";

            const int saved = asPlayerIn(dir, [&] {
                PosixFiles files;
                f.save(files);
                return 0;
            });
            EXPECT_EQ(saved, 0) << what;
            if (!v.usable && !f.readAsDefaults.count(v.what) && before.rfind("file ", 0) == 0) {
                const fs::path copy = dir / (std::string(f.name) + ".unreadable");
                const bool survived = snapshot(file) == before || (fs::exists(copy) && snapshot(copy) == before);
                EXPECT_TRUE(survived) << what << ": what could not be read was lost";
            }
        }
        EXPECT_GE(variantsTried, 23) << f.name;
    }
}

TEST_F(StoredFiles, ASecondDamagedFileIsKeptBesideTheFirst) {
    // Each stored file, damaged again while a copy of an earlier damage (or
    // a directory) already has the name ".unreadable": the save keeps the
    // new damage under ".unreadable.1" and leaves the name's holder alone.
    const std::string damaged = "{\"damaged";
    struct File {
        const char* name;
        const char* how;
        std::function<void(Files&)> save;
        std::string saved;  // the bytes the save writes
    } stored[] = {
        {kHighscoreFile, "a table saved", [](Files& f) { SaveHighscores(f, {{"NEW", 1, 1}}); },
         encodeHighscores({{"NEW", 1, 1}})},
        {kHighscoreFile, "an entry stored",
         [](Files& f) { (void)StoreHighscore(f, defaultHighscores(), 9, {"NEW", 1, 6000}); },
         encodeHighscores(InsertHighscore(defaultHighscores(), 9, {"NEW", 1, 6000}))},
        {kAudioSettingsFile, "the sound turned off", [](Files& f) { saveMutedState(f, true); },
         "{\n  \"Muted\": true\n}"},
        {kVolumeFile, "the volumes set", [](Files& f) { SaveVolumes(f, {2, 9}); },
         "{\n  \"MusicVolume\": 2,\n  \"EffectsVolume\": 9\n}"},
        {kControlsFile, "the keys",
         [](Files& f) {
             SdlKeyNames names;
             SaveKeyBindings(f, KeyBindings(names));
         },
         "{\n  \"TurnLeft\": \"Left\",\n  \"TurnRight\": \"Right\",\n  \"Thrust\": \"Up\",\n  \"Fire\": "
         "\"Space\",\n  \"FastBullets\": \"E\",\n  \"Pause\": \"P\",\n  \"Sound\": \"M\"\n}"},
        {kWindowSettingsFile, "a window size", [](Files& f) { (void)SaveWindowSettings(f, {false, 800, 600}); },
         "{\n  \"Fullscreen\": false,\n  \"Width\": 800,\n  \"Height\": 600\n}"},
    };
    struct Holder {
        const char* what;
        std::function<void(const fs::path&)> make;
    } holders[] = {
        {"an earlier copy", [](const fs::path& p) { put(p, "earlier damage"); }},
        {"a directory",
         [](const fs::path& p) {
             fs::create_directory(p);
             put(p / "inside", "kept");
         }},
    };
    int n = 0;
    for (const File& f : stored) {
        for (const Holder& h : holders) {
            const std::string what = std::string(f.name) + " beside " + h.what + ", " + f.how;
            const fs::path dir = caseDir(1000 + n++);
            const fs::path file = dir / f.name, first = dir / (std::string(f.name) + ".unreadable");
            put(file, damaged);
            h.make(first);
            giveAway(dir);
            const std::string holder = snapshot(first), inside = get(first / "inside");
            EXPECT_EQ(asPlayerIn(dir, [&] {
                          PosixFiles files;
                          f.save(files);
                          return 0;
                      }),
                      0)
                << what;
            EXPECT_EQ(get(file), f.saved) << what;
            EXPECT_EQ(snapshot(first), holder) << what;
            EXPECT_EQ(get(first / "inside"), inside) << what;
            EXPECT_EQ(get(dir / (std::string(f.name) + ".unreadable.1")), damaged) << what;
        }
    }
}

TEST_F(StoredFiles, TwoGamesInOneFolderKeepEachOthersEntries) {
    // Two games start from the same folder and read the table there; then
    // each ends with a new entry, the first, then the second, each storing
    // it into the table it read at start.
    const HighscoreEntry a{"GAME A", 6, 1400000}, b{"GAME B", 7, 1600000}, c{"GAME C", 2, 950000};
    const std::vector<HighscoreEntry> own = {{"OWN", 9, 3000000}, {"OWN", 3, 900000}};
    struct Case {
        const char* what;
        std::optional<std::vector<HighscoreEntry>> atStart;  // nullopt: no file
        HighscoreEntry first, second;
        std::vector<HighscoreEntry> after;
    } cases[] = {
        {"no file at start, the second scores higher", std::nullopt, a, b,
         InsertHighscore(InsertHighscore(defaultHighscores(), 3, a), 2, b)},
        {"no file at start, the second scores lower", std::nullopt, b, a,
         InsertHighscore(InsertHighscore(defaultHighscores(), 2, b), 4, a)},
        {"a short table: the second no longer ranks where it did", own, a, c, {own[0], a, c, own[1]}},
        {"an empty table at start: it takes both, the lower below", std::vector<HighscoreEntry>{}, a, c, {a, c}},
    };
    int n = 0;
    for (const auto& k : cases) {
        const fs::path dir = caseDir(2000 + n++);
        if (k.atStart) put(dir / kHighscoreFile, encodeHighscores(*k.atStart));
        giveAway(dir);
        // Each game in a process of its own: it reads the table, says so,
        // and waits for its turn to store its entry.
        struct Game {
            pid_t pid;
            int turn;  // the write end: a byte lets it store
        };
        int loaded[2];
        ASSERT_EQ(::pipe(loaded), 0);
        std::vector<Game> games;
        for (const HighscoreEntry& entry : {k.first, k.second}) {
            int turn[2];
            ASSERT_EQ(::pipe(turn), 0);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::alarm(60);
                ::close(turn[1]);
                ::close(loaded[0]);
                if (::chdir(dir.c_str()) != 0) ::_exit(98);
                PosixFiles files;
                std::vector<HighscoreEntry> table = LoadHighscores(files);
                const int64_t rank = HighscoreRank(table, entry.Score);
                char go = 0;
                if (::write(loaded[1], "l", 1) != 1 || ::read(turn[0], &go, 1) != 1) ::_exit(97);
                table = StoreHighscore(files, std::move(table), rank, entry);
                // The table shown is the one stored.
                ::_exit(table == LoadHighscores(files) ? 0 : 1);
            }
            ::close(turn[0]);
            games.push_back({pid, turn[1]});
        }
        ::close(loaded[1]);
        char byte = 0;
        for (size_t i = 0; i < games.size(); i++) ASSERT_EQ(::read(loaded[0], &byte, 1), 1) << k.what;
        ::close(loaded[0]);
        for (const Game& g : games) {
            ASSERT_EQ(::write(g.turn, "g", 1), 1);
            ::close(g.turn);
            int status = 0;
            ASSERT_EQ(::waitpid(g.pid, &status, 0), g.pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << k.what << ": status " << status;
        }
        std::vector<HighscoreEntry> stored;
        ASSERT_TRUE(decodeHighscores(get(dir / kHighscoreFile), stored)) << k.what;
        EXPECT_EQ(stored, k.after) << k.what;
    }
}
