// The audio manager: the stored sound setting, decoding at start-up, and the
// players it keeps as the game mutes, unmutes and switches tracks. (What is
// heard through the platform's mixer is in audio_heard_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "fake_audio.h"
#include "fakes.h"
#include "logic/audio/audio.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Every job on a thread of its own, started at once: the sounds decode in
// any order, as they do on the platform's workers.
class ThreadJobs : public JobRunner {
public:
    // The returned handle owns the thread. Dropping it blocks until the job has run, since the
    // destructor of ThreadJob waits, so whatever the job refers to must outlive the handle.
    std::unique_ptr<Job> start(std::function<void()> job) override {
        return std::make_unique<ThreadJob>(std::move(job));
    }

private:
    // Holds the job in one of two ways: running on thread_, or kept in inPlace_ when no thread
    // could be started. wait() deals with both, and the job runs once however often wait() is
    // called.
    class ThreadJob : public Job {
    public:
        // Where no thread can be had (a build without threads), the job
        // runs in place when it is waited for.
        explicit ThreadJob(std::function<void()> job) {
            try {
                // The job is copied into the thread rather than moved: if the constructor throws,
                // the handler below still needs the whole function to keep for later.
                thread_ = std::thread(job);
            } catch (const std::system_error&) {
                inPlace_ = std::move(job);
            }
        }
        // A std::thread destroyed while still joinable terminates the program, so the destructor
        // joins even when nobody has waited. It also runs a job that was kept in place and not yet
        // waited for.
        ~ThreadJob() override { wait(); }
        void wait() override {
            if (thread_.joinable()) thread_.join();
            // The member is emptied before the function is called, so a second wait(), such as the
            // one from the destructor, finds nothing to run. On the thread branch join() has the
            // same effect: afterwards joinable() is false.
            if (inPlace_) std::exchange(inPlace_, nullptr)();
        }

    private:
        std::thread thread_;
        std::function<void()> inPlace_;
    };
};

// Files in memory, read from several decoding workers at once.
class LockedFiles : public Files {
public:
    // Borrows the files it guards: they must outlive this wrapper, and the lock covers only what
    // goes through it.
    explicit LockedFiles(Files& files) : files_(files) {}
    using Files::read;
    // Reads need the lock as much as writes do, because MemFiles notes the paths it is asked for
    // in its reads list, and two workers appending to that list at once would be a data race.
    Result<std::string> read(const std::string& path, size_t maxBytes) override {
        std::lock_guard lock(mutex_);
        return files_.read(path, maxBytes);
    }
    bool write(const std::string& path, const std::string& data) override {
        std::lock_guard lock(mutex_);
        return files_.write(path, data);
    }
    bool writeAtomic(const std::string& path, const std::string& data) override {
        std::lock_guard lock(mutex_);
        return files_.writeAtomic(path, data);
    }
    bool keepAside(const std::string& path, const std::string& suffix) override {
        std::lock_guard lock(mutex_);
        return files_.keepAside(path, suffix);
    }

private:
    Files& files_;
    // One mutex for all four operations, so a read cannot overlap a write. It is not recursive: an
    // override that called another one while holding it would lock up.
    std::mutex mutex_;
};

// ------------------------------------------------------------- setting ----

enum class Expect { Default, True, False };

// Each row runs with the default false and then true, because a single run cannot tell a value
// read from the file from a default that happens to agree with it. Text that is no usable document
// gives the default; a usable one without the key gives false, even when the default is true.
TEST(MutedSetting, ReadsFileOrFallsBackToDefault) {
    // The rows on limits are valid JSON apart from the limit itself. The object is the first
    // level, so 64 arrays inside it make 65. The last row is a 15-byte object followed by
    // 1,048,576 spaces, so nothing but its length of 1,048,591 bytes is against it.
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        Expect expect;
    } cases[] = {
        {"missing file", std::nullopt, Expect::Default},
        {"muted", R"({"Muted": true})", Expect::True},
        {"not muted", R"({"Muted": false})", Expect::False},
        {"as written by the game", "{\n  \"Muted\": true\n}", Expect::True},
        {"lower-case key", R"({"muted": true})", Expect::True},
        {"upper-case key", R"({"MUTED": true})", Expect::True},
        {"other keys ignored", R"({"Volume": 3, "Muted": true, "x": [1]})", Expect::True},
        {"key absent", R"({"Volume": 3})", Expect::False},
        {"empty object", "{}", Expect::False},
        {"null: a document that sets nothing", "null", Expect::False},
        {"string value", R"({"Muted": "true"})", Expect::Default},
        {"number value", R"({"Muted": 1})", Expect::Default},
        {"not JSON", "Muted = yes", Expect::Default},
        {"empty file", "", Expect::Default},
        {"cut short", R"({"Muted": tr)", Expect::Default},
        {"array", "[true]", Expect::Default},
        {"text after the object", R"({"Muted": true} x)", Expect::Default},
        // Damaged text is read as the table's names are: a bad byte or a
        // lone surrogate anywhere becomes U+FFFD.
        {"invalid UTF-8 in another key", "{\"Vol\xFFume\": \"\xC3\", \"Muted\": true}", Expect::True},
        {"lone surrogate in another value", R"({"x": "\udbff", "Muted": true})", Expect::True},
        {"invalid UTF-8 outside a string", "{\"Muted\": true}\xFF", Expect::Default},
        {"a later null does not hide a value", R"({"Muted": true, "muted": null})", Expect::True},
        {"the last spelling counts", R"({"MUTED": true, "muted": false})", Expect::False},
        {"every spelling must be a boolean", R"({"muted": true, "Muted": "x"})", Expect::Default},
        {"nested 65 deep", "{\"x\":" + std::string(64, '[') + std::string(64, ']') + ",\"Muted\":true}",
         Expect::Default},
        {"a deep value followed by a key", "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') +
         ", \"Muted\": true}", Expect::Default},
        {"larger than 1 MiB", "{\"Muted\": true}" + std::string(1 << 20, ' '), Expect::Default},
    };
    for (const auto& c : cases) {
        for (bool def : {false, true}) {
            MemFiles files;
            // A missing file is a path with no entry in the map. An entry holding an empty string
            // is a file that exists and is empty, which is a row of its own.
            if (c.content) files.files["audio_settings.json"] = *c.content;
            // For "not JSON" this gives false and then true, following the default; for "key
            // absent" it gives false both times.
            const bool want = c.expect == Expect::Default ? def : c.expect == Expect::True;
            EXPECT_EQ(LoadMutedState(files, def), want) << c.name << ", default " << def;
            // Loading leaves the disk alone, even when the content is damaged and the default is
            // used.
            EXPECT_TRUE(files.writes.empty()) << c.name;
        }
    }
}

// The text is compared byte for byte: two spaces of indent and no newline after the closing brace.
TEST(MutedSetting, WritesThreeLines) {
    MemFiles files;
    saveMutedState(files, true);
    EXPECT_EQ(files.files["audio_settings.json"], "{\n  \"Muted\": true\n}");
    saveMutedState(files, false);
    EXPECT_EQ(files.files["audio_settings.json"], "{\n  \"Muted\": false\n}");
    // Loaded with the default true, so the false can only have come from the file just written.
    EXPECT_FALSE(LoadMutedState(files, true));
    // Nothing else: the volumes are no part of it.
    EXPECT_EQ(files.writes, (std::vector<std::string>{"audio_settings.json", "audio_settings.json"}));
    // The volumes are saved first, so that the save of the sound setting after them is the one
    // that could disturb them. The last check shows that 3 and 0 are still there.
    SaveVolumes(files, {3, 0});
    saveMutedState(files, true);
    EXPECT_EQ(files.files["audio_settings.json"], "{\n  \"Muted\": true\n}");
    EXPECT_EQ(LoadVolumes(files), (VolumeSettings{3, 0}));
}

// Each volume reads on its own: one that is missing, of another type or out
// of range is full volume, and costs the other one nothing. Only a file that
// holds no object at all gives the defaults.
TEST(VolumeFile, EachVolumeFallsBackOnItsOwn) {
    struct Case {
        const char* name;
        std::string content;
        // An empty object and an array both load as the defaults, but StoredVolumes tells them
        // apart: "{}" is a readable document in which both volumes are missing, while "[2, 8]"
        // holds no settings at all and gives nullopt.
        std::optional<VolumeSettings> want;  // nullopt: unusable
    } cases[] = {
        {"as the game writes it", "{\n  \"MusicVolume\": 3,\n  \"EffectsVolume\": 7\n}", VolumeSettings{3, 7}},
        {"the ends of the range", R"({"MusicVolume": 0, "EffectsVolume": 10})", VolumeSettings{0, 10}},
        {"any letter case", R"({"musicvolume": 4, "EFFECTSVOLUME": 6})", VolumeSettings{4, 6}},
        {"one missing", R"({"EffectsVolume": 2})", VolumeSettings{10, 2}},
        {"music too loud", R"({"MusicVolume": 11, "EffectsVolume": 2})", VolumeSettings{10, 2}},
        {"effects below zero", R"({"MusicVolume": 4, "EffectsVolume": -1})", VolumeSettings{4, 10}},
        {"a huge number", R"({"MusicVolume": 99999999999999999999, "EffectsVolume": 1})", VolumeSettings{10, 1}},
        {"a fraction", R"({"MusicVolume": 5.5, "EffectsVolume": 5})", VolumeSettings{10, 5}},
        {"a string", R"({"MusicVolume": "5", "EffectsVolume": 2})", VolumeSettings{10, 2}},
        {"a boolean", R"({"MusicVolume": 2, "EffectsVolume": true})", VolumeSettings{2, 10}},
        {"an array", R"({"MusicVolume": [3], "EffectsVolume": 3})", VolumeSettings{10, 3}},
        {"null", R"({"MusicVolume": null, "EffectsVolume": 8})", VolumeSettings{10, 8}},
        {"two spellings, one bad", R"({"musicVolume": 2, "MusicVolume": "x", "EffectsVolume": 8})",
         VolumeSettings{10, 8}},
        {"the last spelling counts", R"({"musicVolume": 2, "MusicVolume": 6})", VolumeSettings{6, 10}},
        {"other keys ignored", R"({"Muted": true, "MusicVolume": 1})", VolumeSettings{1, 10}},
        {"empty object", "{}", VolumeSettings{}},
        {"a document of null", "null", VolumeSettings{}},
        {"not an object", "[2, 8]", std::nullopt},
        {"not JSON", "MusicVolume = 2", std::nullopt},
        {"cut short", R"({"MusicVolume": 2)", std::nullopt},
        {"larger than 1 MiB", R"({"MusicVolume": 2})" + std::string(1 << 20, ' '), std::nullopt},
    };
    for (const auto& c : cases) {
        MemFiles files;
        files.files["volume.json"] = c.content;
        // A sound setting of the earlier form beside it counts for nothing.
        files.files["audio_settings.json"] = R"({"Muted": true, "MusicVolume": 1, "EffectsVolume": 1})";
        // Had the older file been consulted for an unusable volume.json, the result would be 1 and
        // 1. A volume.json that exists settles the matter, even when it is damaged.
        EXPECT_EQ(StoredVolumes(files), c.want) << c.name;
        EXPECT_EQ(LoadVolumes(files), c.want.value_or(VolumeSettings{})) << c.name;
        EXPECT_TRUE(files.writes.empty()) << c.name;
    }
}

// Damaged text is put aside under the name with ".unreadable" added before new volumes take its
// place. The loop runs the save once where that works and once where it fails.
TEST(VolumeFile, WritesFourLinesAndKeepsADamagedFileBesideFirst) {
    MemFiles files;
    SaveVolumes(files, {3, 0});
    EXPECT_EQ(files.files["volume.json"], "{\n  \"MusicVolume\": 3,\n  \"EffectsVolume\": 0\n}");
    EXPECT_EQ(files.writes, std::vector<std::string>{"volume.json"});
    for (const bool canKeep : {true, false}) {
        MemFiles damaged;
        damaged.files["volume.json"] = "{\"MusicVolume\": ";
        damaged.failKeepAside = !canKeep;
        SaveVolumes(damaged, {4, 5});
        if (canKeep) {
            EXPECT_EQ(damaged.files["volume.json.unreadable"], "{\"MusicVolume\": ");
            EXPECT_EQ(LoadVolumes(damaged), (VolumeSettings{4, 5}));
        } else {
            // Without a copy put aside the save is given up: the damaged text stays where it was,
            // and the new volumes 4 and 5 are stored nowhere. The empty list of writes shows that
            // it stopped before trying.
            EXPECT_EQ(damaged.files["volume.json"], "{\"MusicVolume\": ");
            EXPECT_TRUE(damaged.writes.empty());
        }
    }
}

// The sound setting's file of an earlier version held the volumes beside
// "Muted". It is read once more, and the next save of either setting
// writes both files in their own forms; the volumes reach "volume.json"
// before the setting's file forgets them.
TEST(VolumeFile, AnEarlierVersionsVolumesMoveToTheirOwnFile) {
    const std::string earlier = "{\n  \"Muted\": true,\n  \"MusicVolume\": 3,\n  \"EffectsVolume\": 7\n}";
    using Disk = std::map<std::string, std::string>;
    // Each row starts from a whole disk, makes one save and compares the whole disk, so an
    // unexpected file fails it too. In "new volumes" 5 and 6 replace the old 3 and 7, while Muted
    // stays true although that save does not mention it. In the last row the file keeps Muted true
    // although false was being saved: rewriting it would have lost the one copy of the volumes.
    struct Case {
        const char* what;
        Disk before;
        std::function<void(Files&)> save;
        bool volumeWriteFails;
        Disk after;
    } cases[] = {
        {"the sound turned on", {{"audio_settings.json", earlier}}, [](Files& f) { saveMutedState(f, false); },
         false,
         {{"audio_settings.json", "{\n  \"Muted\": false\n}"},
          {"volume.json", "{\n  \"MusicVolume\": 3,\n  \"EffectsVolume\": 7\n}"}}},
        {"new volumes", {{"audio_settings.json", earlier}}, [](Files& f) { SaveVolumes(f, {5, 6}); }, false,
         {{"audio_settings.json", "{\n  \"Muted\": true\n}"},
          {"volume.json", "{\n  \"MusicVolume\": 5,\n  \"EffectsVolume\": 6\n}"}}},
        {"a volume.json there already wins: nothing to move",
         {{"audio_settings.json", earlier}, {"volume.json", R"({"MusicVolume": 1})"}},
         [](Files& f) { saveMutedState(f, false); }, false,
         {{"audio_settings.json", "{\n  \"Muted\": false\n}"}, {"volume.json", R"({"MusicVolume": 1})"}}},
        {"the volumes cannot be moved: the file stays", {{"audio_settings.json", earlier}},
         [](Files& f) { saveMutedState(f, false); }, true, {{"audio_settings.json", earlier}}},
    };
    // Files in memory where "volume.json" alone cannot be written.
    class NoVolumeFile : public MemFiles {
    public:
        // Refuses before reaching the base class, so a failed write stores nothing. Other paths
        // pass through, which shows that the setting's file was held back on purpose and not
        // because its own write failed.
        bool writeAtomic(const std::string& path, const std::string& data) override {
            return !(failVolumes && path == "volume.json") && MemFiles::writeAtomic(path, data);
        }
        bool failVolumes = false;
    };
    for (const auto& c : cases) {
        NoVolumeFile files;
        files.files = c.before;
        // The default passed is false, so the true comes from the earlier file.
        EXPECT_TRUE(LoadMutedState(files, false)) << c.what;
        // Where a volume.json exists the volumes in the earlier file are ignored: that row would
        // load 1 and 10 here, not 3 and 7.
        if (!c.before.count("volume.json")) {
            EXPECT_EQ(LoadVolumes(files), (VolumeSettings{3, 7})) << c.what;
        }
        // Switched on just before the save, so that it bears on the save alone.
        files.failVolumes = c.volumeWriteFails;
        c.save(files);
        EXPECT_EQ(files.files, c.after) << c.what;
    }
}

// ------------------------------------------------------------ start-up ----

// Sounds whose lengths tell them apart.
void putDistinctSounds(MemFiles& files) {
    // The sounds are given in the order intro, in_game, explosion, big_explosion, shot.
    // FakeDecoder yields two samples for each frame, so the decoded sizes are 2000, 4000, 60, 80
    // and 100, and two sounds that were swapped would show by their size.
    putSounds(files, "frames:1000", "frames:2000", "frames:30", "frames:40", "frames:50");
}

TEST(NewAudio, DecodesEverySoundAndStartsTheIntro) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = Audio::NewAudio(system, files, decoder, false);
    ASSERT_TRUE(audio.ok()) << audio.error().text;
    Audio& a = *audio.value();
    EXPECT_EQ(system.rate, 44100);
    // The files are read in this fixed order, the same order that decides which error is reported
    // when several files fail.
    EXPECT_EQ(files.reads, (std::vector<std::string>{"assets/music/intro.ogg", "assets/music/in_game.ogg",
                                                     "assets/music/explosion.ogg", "assets/music/big_explosion.ogg",
                                                     "assets/music/shot.ogg"}));
    // An assertion and not an expectation, because the next lines index the list.
    ASSERT_EQ(system.output->players.size(), 2u);
    auto& intro = *system.output->players[0];
    auto& inGame = *system.output->players[1];
    // The intro's player is made before the in-game one, and other tests here rely on the indices
    // 0 and 1. Effects get a player when they are played, hence the count of 0 below.
    EXPECT_EQ(a.IntroPlayer.get(), &intro);
    EXPECT_EQ(a.InGamePlayer.get(), &inGame);
    EXPECT_EQ(intro.sound->size(), 2000u);
    EXPECT_EQ(inGame.sound->size(), 4000u);
    EXPECT_EQ(a.Explosion->size(), 60u);
    EXPECT_EQ(a.BigExplosion->size(), 80u);
    EXPECT_EQ(a.Shot->size(), 100u);
    EXPECT_TRUE(intro.playing);
    EXPECT_FALSE(inGame.playing);
    EXPECT_TRUE(a.isInIntro());
    EXPECT_FALSE(a.isMuted());
    EXPECT_EQ(a.effectPlayerCount(), 0u);
    EXPECT_TRUE(files.writes.empty());
}

TEST(NewAudio, StartsSilentWhenMuted) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = Audio::NewAudio(system, files, decoder, true);
    ASSERT_TRUE(audio.ok());
    EXPECT_TRUE(audio.value()->isMuted());
    // An empty log means that neither track was rewound or started, although both players exist.
    for (auto& p : system.output->players) EXPECT_TRUE(p->log.empty());
}

// The volumes reach the output before anything plays, the two tracks play
// on the music channel, and the effects on theirs.
TEST(NewAudio, SetsTheStoredVolumesBeforeTheIntroPlays) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    // NewAudio returns a result that owns the manager; moving the value out lets the test hold it
    // directly.
    auto audio = std::move(Audio::NewAudio(system, files, decoder, false, {2, 0}).value());
    FakeAudioOutput& out = *system.output;
    EXPECT_EQ(out.musicVolume, 2);
    EXPECT_EQ(out.effectsVolume, 0);
    ASSERT_EQ(out.musicPlayers.size(), 2u);
    EXPECT_EQ(audio->IntroPlayer.get(), out.musicPlayers[0].get());
    EXPECT_EQ(audio->InGamePlayer.get(), out.musicPlayers[1].get());
    audio->PlayShot();
    // The list players covers both channels and musicPlayers the music alone, so the shot raises
    // the first count to 3 and leaves the second at 2. The effects volume is 0 here and the player
    // is made all the same: volume 0 is not the same as muted.
    EXPECT_EQ(out.players.size(), 3u);
    EXPECT_EQ(out.musicPlayers.size(), 2u);
    EXPECT_EQ(audio->volumes(), (VolumeSettings{2, 0}));
    EXPECT_FALSE(audio->isMuted());
}

// A new volume takes effect at once, kept within 0..10; a new effects
// volume plays the shot at it (unless the sound is off). Nothing is stored
// until asked, and then every setting together.
TEST(AudioManager, VolumesTakeEffectAtOnceAndAreStoredTogether) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = std::move(Audio::NewAudio(system, files, decoder, false).value());
    FakeAudioOutput& out = *system.output;
    audio->setMusicVolume(4);
    EXPECT_EQ(out.musicVolume, 4);
    EXPECT_EQ(out.players.size(), 2u) << "no shot for the music";
    audio->setEffectsVolume(7);
    EXPECT_EQ(out.effectsVolume, 7);
    ASSERT_EQ(out.players.size(), 3u);
    // This compares pointers: the new player uses the one decoded shot, not a copy of it.
    EXPECT_EQ(out.players[2]->sound, audio->Shot);
    EXPECT_TRUE(out.players[2]->playing);
    // The setters clamp to the nearer end, -2 to 0 and 12 to 10. The file is read differently:
    // there a volume below zero counts as 10.
    audio->setMusicVolume(-2);
    audio->setEffectsVolume(12);
    EXPECT_EQ(out.musicVolume, 0);
    EXPECT_EQ(out.effectsVolume, 10);
    EXPECT_TRUE(files.writes.empty());
    audio->setMusicVolume(5);
    audio->setEffectsVolume(6);
    audio->saveVolumes();
    EXPECT_EQ(LoadVolumes(files), (VolumeSettings{5, 6}));
    // Asked with count(), since [] would itself add the missing entry. Saving the volumes does not
    // create the setting's file.
    EXPECT_EQ(files.files.count("audio_settings.json"), 0u);
    // Unlike the volumes, the sound setting is stored by the toggle itself, and the stored volumes
    // come through unchanged.
    audio->toggleMuted();
    EXPECT_TRUE(LoadMutedState(files, false));
    EXPECT_EQ(LoadVolumes(files), (VolumeSettings{5, 6}));
    // Counted at this point because the effects volumes set so far, 7, 12 and 6, have each added a
    // player for their shot.
    const size_t players = out.players.size();
    audio->setEffectsVolume(3);
    EXPECT_EQ(out.players.size(), players) << "muted: no shot";
    EXPECT_EQ(out.effectsVolume, 3);
}

// The order is intro, in_game, explosion, big_explosion, shot. The first file in it that fails is
// reported, whether it is missing, does not decode or makes the decoder throw.
TEST(NewAudio, ReportsTheFirstFailingFileInDecodingOrder) {
    struct Case {
        std::map<std::string, std::optional<std::string>> changes;  // nullopt: file missing
        std::string error;
    } cases[] = {
        {{{"shot", std::nullopt}}, "open assets/music/shot.ogg: no such file or directory"},
        {{{"intro", std::nullopt}}, "open assets/music/intro.ogg: no such file or directory"},
        {{{"big_explosion", "error:bad header"}}, "decode assets/music/big_explosion.ogg: bad header"},
        // A decoding failure before a missing file wins, and the other way round.
        {{{"in_game", "error:broken"}, {"explosion", std::nullopt}},
         "decode assets/music/in_game.ogg: broken"},
        {{{"in_game", std::nullopt}, {"explosion", "error:broken"}},
         "open assets/music/in_game.ogg: no such file or directory"},
        {{{"intro", "error:first"}, {"shot", "error:last"}}, "decode assets/music/intro.ogg: first"},
        {{{"explosion", "error:a"}, {"big_explosion", "error:b"}, {"shot", "error:c"}},
         "decode assets/music/explosion.ogg: a"},
        // A decoder that throws on its thread is an error of that file, in its place.
        {{{"in_game", "throw"}}, "decode assets/music/in_game.ogg: out of memory"},
        {{{"intro", "error:first"}, {"in_game", "throw"}}, "decode assets/music/intro.ogg: first"},
        {{{"in_game", "throw"}, {"shot", "error:last"}}, "decode assets/music/in_game.ogg: out of memory"},
    };
    for (const auto& c : cases) {
        MemFiles files;
        putDistinctSounds(files);
        // Changes are keyed by the bare sound name. A value replaces the content of that file;
        // nullopt removes the entry, so that opening it fails.
        for (const auto& [name, content] : c.changes) {
            const std::string path = "assets/music/" + name + ".ogg";
            if (content) files.files[path] = *content;
            else files.files.erase(path);
        }
        FakeAudioSystem system;
        FakeDecoder decoder;
        auto audio = Audio::NewAudio(system, files, decoder, false);
        ASSERT_FALSE(audio.ok()) << c.error;
        EXPECT_EQ(audio.error().text, c.error);
        // The same with the sounds decoding on workers, in any order.
        LockedFiles locked(files);
        // Locals are destroyed in reverse order, so the pending sounds declared next go first,
        // while the job runner, the locked files and the decoder they were given still exist.
        ThreadJobs jobs;
        PendingSounds sounds(locked, decoder, jobs);
        // The pending sounds stand where the decoder stood. With "error:first" for the intro and
        // "error:last" for the shot, the shot's worker may finish first, yet the intro's error
        // must be reported. The "throw" rows also need the exception caught inside the job: one
        // that left a std::thread would end the program.
        auto decodedByWorkers = Audio::NewAudio(system, locked, sounds, false);
        ASSERT_FALSE(decodedByWorkers.ok()) << c.error;
        EXPECT_EQ(decodedByWorkers.error().text, c.error);
    }
}

// decodeAudio takes the bare name and makes the path under "assets/music/" from it. The first word
// of the error, "open" or "decode", tells a file that could not be read from one whose content was
// no good.
TEST(DecodeAudio, NamesTheFileInItsErrors) {
    MemFiles files;
    FakeDecoder decoder;
    files.files["assets/music/bad.ogg"] = "error:not Vorbis data";
    files.files["assets/music/good.ogg"] = "frames:7";
    auto missing = decodeAudio(files, decoder, "shot");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "open assets/music/shot.ogg: no such file or directory");
    auto bad = decodeAudio(files, decoder, "bad");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, "decode assets/music/bad.ogg: not Vorbis data");
    auto good = decodeAudio(files, decoder, "good");
    ASSERT_TRUE(good.ok());
    // 7 frames of two samples each.
    EXPECT_EQ(good.value()->size(), 14u);
}

// ------------------------------------------------- players and the file ----

TEST(AudioManager, MuteClosesEffectsAtOnceAndCleanUpForgetsThem) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = std::move(Audio::NewAudio(system, files, decoder, false).value());
    // With the calls that follow, the players are 0 the intro, 1 the in-game track, 2 the first
    // shot, 3 the explosion and 4 the second shot. Two shots get two players, so they can sound at
    // the same time.
    audio->PlayInGame();
    audio->PlayShot();
    audio->PlayExplosion();
    audio->PlayShot();
    auto& players = system.output->players;
    ASSERT_EQ(players.size(), 5u);
    players[2]->playing = false;  // the first shot has ended

    // Muting drops the effects that have ended, closes those still playing, pauses the track and
    // stores the setting. One of the three effects has ended, so two are still counted afterwards,
    // closed but not yet forgotten.
    audio->toggleMuted();
    EXPECT_TRUE(audio->isMuted());
    EXPECT_EQ(players[2]->closeCount, 1);  // cleaned up first
    EXPECT_EQ(players[3]->closeCount, 1);  // closed because of the mute
    EXPECT_EQ(players[4]->closeCount, 1);
    EXPECT_EQ(audio->effectPlayerCount(), 2u);  // until the next clean-up
    EXPECT_FALSE(players[0]->playing);
    EXPECT_FALSE(players[1]->playing);
    EXPECT_EQ(files.files["audio_settings.json"], "{\n  \"Muted\": true\n}");

    audio->CleanUp();
    EXPECT_EQ(audio->effectPlayerCount(), 0u);
    EXPECT_EQ(players[3]->closeCount, 2);  // a second close is harmless
    // The first shot was forgotten during the mute, so this clean-up no longer reaches it.
    EXPECT_EQ(players[2]->closeCount, 1);

    audio->PlayBigExplosion();
    EXPECT_EQ(players.size(), 5u);  // dropped: no player made

    audio->toggleMuted();
    EXPECT_FALSE(audio->isMuted());
    EXPECT_EQ(files.files["audio_settings.json"], "{\n  \"Muted\": false\n}");
    EXPECT_TRUE(players[1]->playing);
    // The log holds no second "seek0": the pause came from the mute, and unmuting plays on from
    // there. The intro stays silent because it is not the current track.
    EXPECT_EQ(players[1]->log, (std::vector<std::string>{"seek0", "play", "pause", "play"}));
    EXPECT_FALSE(players[0]->playing);
}

TEST(AudioManager, TrackChangesWhileMutedTouchNoPlayer) {
    MemFiles files;
    putDistinctSounds(files);
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = std::move(Audio::NewAudio(system, files, decoder, true).value());
    // While muted a change of track alters which track is current and nothing else, so that
    // isInIntro() still answers correctly.
    audio->PlayInGame();
    EXPECT_FALSE(audio->isInIntro());
    audio->PlayIntro();
    EXPECT_TRUE(audio->isInIntro());
    for (auto& p : system.output->players) EXPECT_TRUE(p->log.empty());
    EXPECT_TRUE(files.writes.empty());
}

TEST(AudioManager, FailedSettingWriteStillToggles) {
    MemFiles files;
    putDistinctSounds(files);
    files.failWrites = true;
    FakeAudioSystem system;
    FakeDecoder decoder;
    auto audio = std::move(Audio::NewAudio(system, files, decoder, false).value());
    audio->toggleMuted();
    // The switch in memory and the pause of the intro do not depend on the write succeeding.
    EXPECT_TRUE(audio->isMuted());
    EXPECT_FALSE(system.output->players[0]->playing);
    // A refused write is still listed, so one entry means one attempt and no retry.
    EXPECT_EQ(files.writes.size(), 1u);
}

}  // namespace
