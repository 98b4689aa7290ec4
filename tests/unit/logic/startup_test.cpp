// Start-up order and what the built game holds.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>

#include "game_fixture.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Runs BuildGame on fakes that append what they are asked for to one shared log, so the order of
// work across font, window, pictures and sounds can be compared as a single list. Startup owns the
// log and the fakes and bundles them into the services BuildGame takes. A test makes a fresh
// Startup, changes its files or tells a fake to fail, builds once, then inspects the game, the
// error or the log. File reads and writes are not in the log; MemFiles records them separately.
const std::vector<std::string> kImageOrder = {
    "asteroid", "bullet", "background", "raumschiff", "explosion", "extra_inner", "extra_outter",
    "extra_shield", "extra_point", "extra_life", "extra_zoom", "extra_bullet", "intro_ground", "logo",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "level", "flame"};

// Hands out a picture for any path except the ones named in missing and damaged, which are
// compared as full paths. The path is logged before the outcome is decided, so a refused picture
// is still the last log entry. Only the missing case passes true as the Error's second value.
class FakeImageLoader : public ImageLoader {
public:
    Result<ImageRef> load(const std::string& path) override {
        log.push_back(path);
        if (path == missing) return Error{"open " + path + ": No such file or directory", true};
        if (path == damaged) return Error{"decode " + path + ": truncated"};
        return ImageRef(image(path, 64, 32));
    }
    void prefetch(const std::vector<std::string>& paths) override {
        // The log gets a single marker that shows when the call came; the paths are kept apart in
        // prefetched, so they don't mix with the loads.
        log.push_back("prefetch");
        prefetched = paths;
    }
    std::string missing, damaged;
    std::vector<std::string> prefetched;
    std::vector<std::string>& log;
    explicit FakeImageLoader(std::vector<std::string>& l) : log(l) {}
};

class FakeFontSource : public FontSource {
public:
    std::shared_ptr<TextFace> face(double size) override {
        lastSize = size;
        return std::make_shared<FakeFace>();
    }
    double lastSize = 0;
};

class FakeFontLoader : public FontLoader {
public:
    Result<std::shared_ptr<FontSource>> parse(const unsigned char* data, size_t size) override {
        // Logged before the checks, so the attempt shows up even when fail is set.
        log.push_back("font");
        if (fail) return Error{"font data cannot be parsed"};
        // The embedded face must really be there: a TrueType file starts with 0x00010000.
        if (size < 1000 || data[0] != 0 || data[1] != 1) return Error{"no font embedded"};
        return std::shared_ptr<FontSource>(std::make_shared<FakeFontSource>());
    }
    bool fail = false;
    std::vector<std::string>& log;
    explicit FakeFontLoader(std::vector<std::string>& l) : log(l) {}
};

class FakeLoop : public GameLoop {
public:
    explicit FakeLoop(std::vector<std::string>& l) : log(l) {}
    // Two separate entries, because the prefetch has to fall between the full-screen request and
    // the making of the window.
    void requestFullscreen() override { log.push_back("full screen"); }
    void prepareWindow() override { log.push_back("window"); }
    Keyboard& keyboard() override { return keys; }
    FakeKeyboard keys;
    std::vector<std::string>& log;
};

class LoggingDecoder : public SilenceDecoder {
public:
    explicit LoggingDecoder(std::vector<std::string>& l) : log(l) {}
    // Sounds may be decoded on several threads at once.
    Result<std::vector<int16_t>> decodeVorbis(const std::string& bytes) override {
        // Orders decodes among themselves only. The other fakes append to the same log without
        // this lock, so the exact order the tests compare rests on the in-place jobs in Startup.
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back("decode");
        return SilenceDecoder::decodeVorbis(bytes);
    }
    std::vector<std::string>& log;
    std::mutex mutex;
};

struct Startup {
    // The fakes below hold references to this log. Declared first, it is built before them and
    // destroyed after them.
    std::vector<std::string> log;
    MemFiles files;
    FakeImageLoader images{log};
    FakeFontLoader fonts{log};
    LoggingDecoder decoder{log};
    FakeAudioSystem audio;
    FakeLoop loop{log};
    FakeClock clock;
    FakeRandom random;
    InPlaceJobs jobs;  // every sound decodes when start-up takes it, in order
    StartupServices services{jobs, files, images, fonts, decoder, audio, loop, clock, random};

    Startup() {
        // A small valid outline; its two points are what the build test counts on the ship.
        files.files["assets/polylines/raumschiff.poly.json"] = R"([{"X": -1, "Y": 0}, {"X": 1, "Y": 1}])";
        putSounds(files, "ogg", "ogg", "ogg", "ogg", "ogg");
    }
};

}  // namespace

TEST(Startup, BuildsTheGameFromEveryAsset) {
    Startup s;
    auto game = BuildGame(s.services);
    ASSERT_TRUE(game.ok()) << game.error().text;
    Game& g = **game;
    EXPECT_EQ(g.ship.collisionPolygon.size(), 2u);
    EXPECT_EQ(g.ship.scale, 0);
    EXPECT_TRUE(g.explosion.noRelativeCoords);
    EXPECT_EQ(g.explosion.scale, 0);
    EXPECT_TRUE(g.collider->running);
    ASSERT_EQ(g.numberImages.size(), 10u);
    EXPECT_EQ(g.levels.size(), 15u);
    EXPECT_FALSE(g.inGame);
    EXPECT_FALSE(g.inOutro);
    ASSERT_NE(g.fontFace, nullptr);
    ASSERT_NE(g.audio, nullptr);
    // The cast holds because FakeImageLoader made the picture as a FakeImage, whose name is the
    // path it was loaded from.
    EXPECT_EQ(std::static_pointer_cast<const FakeImage>(g.rockImage)->name, "assets/images/asteroid.png");
    // Digit pictures sit at their own index, so number 7 must come from 7.png.
    EXPECT_EQ(std::static_pointer_cast<const FakeImage>(g.numberImages[7])->name, "assets/images/7.png");
    EXPECT_EQ(std::static_pointer_cast<const FakeImage>(g.levelImage)->name, "assets/images/level.png");
}

// The sound starts on or off as stored, with the volumes as stored, before
// the intro plays; a setting of an earlier version (with the volumes inside)
// still gives both.
TEST(Startup, TheStoredSoundSettingAndVolumes) {
    // An empty VolumeSettings stands for the default volumes. A Muted that is a number rather than
    // a boolean does not stop the start: the sound comes up on.
    struct Case {
        const char* what;
        std::map<std::string, std::string> stored;
        bool muted;
        VolumeSettings volumes;
    } cases[] = {
        {"nothing stored", {}, false, {}},
        {"muted", {{"audio_settings.json", "{\n  \"Muted\": true\n}"}}, true, {}},
        {"a damaged setting", {{"audio_settings.json", "{\"Muted\": 1}"}}, false, {}},
        {"volumes", {{"volume.json", R"({"MusicVolume": 2, "EffectsVolume": 5})"}}, false, {2, 5}},
        {"an earlier version's setting",
         {{"audio_settings.json", R"({"Muted": true, "MusicVolume": 3, "EffectsVolume": 7})"}}, true, {3, 7}},
    };
    for (const auto& c : cases) {
        Startup s;
        for (const auto& [name, text] : c.stored) s.files.files[name] = text;
        auto game = BuildGame(s.services);
        ASSERT_TRUE(game.ok()) << game.error().text;
        const Audio& audio = *(*game)->audio;
        EXPECT_EQ(audio.isMuted(), c.muted) << c.what;
        EXPECT_EQ(audio.volumes(), c.volumes) << c.what;
        // Checked at the output too, since volumes that Audio merely remembered would not be
        // heard.
        EXPECT_EQ(s.audio.output->musicVolume, c.volumes.MusicVolume) << c.what;
        EXPECT_EQ(s.audio.output->effectsVolume, c.volumes.EffectsVolume) << c.what;
        EXPECT_EQ(s.audio.output->musicPlayers[0]->playing, !c.muted) << c.what;
        // Start-up only reads the settings; even the earlier form is not written back in the new
        // one.
        EXPECT_TRUE(s.files.writes.empty()) << c.what;
    }
}

TEST(Startup, LoadsInTheFixedOrder) {
    Startup s;
    ASSERT_TRUE(BuildGame(s.services).ok());
    // Full screen is asked for before any picture. Every picture is named
    // for decoding in the background before the first is taken, in the
    // order in which they are then taken; the window is made, hidden, while
    // they decode.
    std::vector<std::string> expected = {"font", "full screen", "prefetch", "window"};
    std::vector<std::string> pictures;
    for (const auto& name : kImageOrder) pictures.push_back("assets/images/" + name + ".png");
    EXPECT_EQ(s.images.prefetched, pictures);
    for (size_t i = 0; i < kImageOrder.size(); i++) {
        expected.push_back("assets/images/" + kImageOrder[i] + ".png");
        // The five sounds are taken right after the fifth picture. With 4 opening steps, 26
        // pictures and 5 decodes the log has 35 entries.
        if (kImageOrder[i] == "explosion")
            for (int k = 0; k < 5; k++) expected.push_back("decode");
    }
    EXPECT_EQ(s.log, expected);
    // The outline is the first file read, the keys and the highscores the last.
    ASSERT_GE(s.files.reads.size(), 2u);
    EXPECT_EQ(s.files.reads.front(), "assets/polylines/raumschiff.poly.json");
    // Counting back from the end is valid because at least two reads were asserted just above.
    EXPECT_EQ(s.files.reads[s.files.reads.size() - 2], "controls.json");
    EXPECT_EQ(s.files.reads.back(), "highscore.json");
}

TEST(Startup, FirstMissingImageIsReported) {
    // Takes each required picture in turn as the missing one. The prefetch still names it without
    // failing; the error comes when the picture is taken.
    for (const auto& name : kImageOrder) {
        if (name == "flame") continue;  // see below
        Startup s;
        s.images.missing = "assets/images/" + name + ".png";
        auto game = BuildGame(s.services);
        ASSERT_FALSE(game.ok()) << name;
        EXPECT_NE(game.error().text.find(s.images.missing), std::string::npos) << game.error().text;
        EXPECT_EQ(s.log.back(), s.images.missing);  // nothing loaded after it
    }
}

// The engine flames are the game's own addition: a folder without their
// picture starts, and the ship flies without flames; a damaged one is refused.
TEST(Startup, TheFlamesMayBeMissingButNotDamaged) {
    Startup withoutFlames;
    withoutFlames.images.missing = "assets/images/flame.png";
    auto game = BuildGame(withoutFlames.services);
    ASSERT_TRUE(game.ok()) << game.error().text;
    EXPECT_EQ((*game)->flameImage, nullptr);
    // The level picture is the one loaded just before the flames, so it has to be there although
    // the last load failed.
    EXPECT_NE((*game)->levelImage, nullptr);

    Startup damaged;
    damaged.images.damaged = "assets/images/flame.png";
    auto refused = BuildGame(damaged.services);
    ASSERT_FALSE(refused.ok());
    // The loader's text comes through unchanged, with nothing added around it.
    EXPECT_EQ(refused.error().text, "decode assets/images/flame.png: truncated");
}

TEST(Startup, MissingOutlineComesBeforeEverything) {
    Startup s;
    // This removes the sounds as well, so an error that names the outline shows it was read before
    // them. The empty log shows that not even the font was parsed.
    s.files.files.clear();
    auto game = BuildGame(s.services);
    ASSERT_FALSE(game.ok());
    EXPECT_NE(game.error().text.find("assets/polylines/raumschiff.poly.json"), std::string::npos);
    EXPECT_TRUE(s.log.empty());
}

TEST(Startup, BadFontComesBeforeImages) {
    Startup s;
    s.fonts.fail = true;
    ASSERT_FALSE(BuildGame(s.services).ok());
    EXPECT_EQ(s.log, std::vector<std::string>{"font"});  // not even full screen asked for
}

TEST(Startup, MissingSoundAfterTheFirstFiveImages) {
    Startup s;
    // The pictures are all available here, so the build gets as far as the sounds before it fails.
    s.files.files.erase("assets/music/big_explosion.ogg");
    auto game = BuildGame(s.services);
    ASSERT_FALSE(game.ok());
    EXPECT_NE(game.error().text.find("assets/music/big_explosion.ogg"), std::string::npos) << game.error().text;
    // At least one other sound was decoded before the missing one stopped the build.
    EXPECT_EQ(s.log.back(), "decode");
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), std::string("assets/images/explosion.png")), 1);
    // The sixth picture was prefetched but never taken, so its path is not in the log.
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), std::string("assets/images/extra_inner.png")), 0);
}

TEST(Startup, EmptyOrNullOutlineIsFine) {
    for (const char* doc : {"[]", "null"}) {
        Startup s;
        // Both documents give a ship with no collision points, which start-up accepts; a missing
        // outline file is an error.
        s.files.files["assets/polylines/raumschiff.poly.json"] = doc;
        auto game = BuildGame(s.services);
        ASSERT_TRUE(game.ok()) << doc;
        EXPECT_TRUE((*game)->ship.collisionPolygon.empty());
    }
}

TEST(Startup, StringCoordinateIsFatal) {
    Startup s;
    // A number in quotes is not converted, and the reader's error ends the whole build rather than
    // leaving the ship without an outline.
    s.files.files["assets/polylines/raumschiff.poly.json"] = R"([{"X": "0.5", "Y": 0}])";
    EXPECT_FALSE(BuildGame(s.services).ok());
}
