// A whole game built on the fakes, the one way the tests, the soak program
// and the benchmarks put a Game together: pictures with the shipped sizes, a
// monospaced face, an audio manager over a recording output, the level list
// and the default highscore table, a clock the test sets, scripted keys and a
// seeded random source. What differs between users is in GameOptions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "fake_audio.h"
#include "fakes.h"
#include "logic/rules/game.h"

namespace fakes {

struct GameOptions {
    uint32_t seed = 42;  // of the game's random source
    // Contents of the sound files, in the order of kSoundNames, as the
    // decoder reads them.
    std::array<std::string, kSoundNames.size()> sounds{"ogg", "ogg", "ogg", "ogg", "ogg"};
    AudioSystem* audioSystem = nullptr;  // null: the fixture's own recording one
    SoundDecoder* decoder = nullptr;     // null: every sound is a second of silence
    // false: no sound files, no audio manager, no level list and an empty
    // highscore table, for tests that set up only what they look at.
    bool playable = true;
};

struct GameFixture {
    FakeClock clock;
    FakeKeyboard keyboard;
    FakeRandom random;
    MemFiles files;
    FakeAudioSystem audioSystem;
    SilenceDecoder decoder;
    std::shared_ptr<FakeFace> face = std::make_shared<FakeFace>();
    FakeWindowLoop loop{keyboard};
    Game game{GameServices{clock, keyboard, random, files, &loop}};
    std::string audioError;  // why the audio manager could not be built; empty when it was
    RecordingScreen screen{1920, 1080};

    explicit GameFixture(const GameOptions& options = {}) : random(options.seed) {
        Game& g = game;
        g.rockImage = image("asteroid", 480, 480);
        g.bulletImage = image("bullet", 48, 24);
        g.backgroundImage = image("background", 512, 512);
        g.extraImageInner = image("extra_inner", 400, 400);
        g.extraImageOutter = image("extra_outter", 400, 400);
        g.extraImageShield = image("extra_shield", 400, 400);
        g.extraImagePoint = image("extra_point", 400, 400);
        g.extraImageZoom = image("extra_zoom", 400, 400);
        g.extraImageLife = image("extra_life", 400, 400);
        g.extraImageBullet = image("extra_bullet", 400, 400);
        g.levelImage = image("level", 360, 120);
        g.introImage = image("intro_ground", 1920, 360);
        g.logoImage = image("logo", 1100, 260);
        g.flameImage = image("flame", 280, 112);
        for (int d = 0; d < 10; d++) g.numberImages.push_back(image(std::to_string(d), 120, 160));
        g.ship.image = image("raumschiff", 600, 440);
        g.ship.collisionPolygon = {{-0.8, 0}, {0.8, -0.7}, {0.6, 0}, {0.8, 0.7}};
        g.explosion.image = image("explosion", 512, 512);
        g.explosion.noRelativeCoords = true;
        g.fontFace = face;
        if (!options.playable) return;
        const auto& s = options.sounds;
        putSounds(files, s[0], s[1], s[2], s[3], s[4]);
        auto audio = Audio::NewAudio(options.audioSystem ? *options.audioSystem : audioSystem, files,
                                     options.decoder ? *options.decoder : decoder, false);
        if (audio)
            g.audio = std::move(*audio);
        else
            audioError = audio.error().text;
        g.levels = GenerateLevels();
        g.highscores = defaultHighscores();
    }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    Game& operator*() { return game; }
    Game* operator->() { return &game; }

    // One tick of Update with the keys as scripted; presses last one tick.
    bool update() {
        bool goOn = game.Update();
        keyboard.endTick();
        return goOn;
    }
    // One frame of 1/60 s: the clock advances, one tick, one frame drawn.
    void step(int ticks = 1) {
        for (int i = 0; i < ticks; i++) {
            clock.advance(16);
            update();
            screen.calls.clear();
            game.Draw(screen);
        }
    }
    // Appends a rock of the given size at world (x, y), made as the game
    // makes its rocks, to the game's rocks.
    RockPtr addRock(double x, double y, int64_t size, double vx = 0, double vy = 0) {
        RockPtr r = newRock(game.rockImage, size, x, y, 0, vx, vy, 0);
        game.rocks.push_back(r);
        return r;
    }
    // Starts a new game from the intro screen and draws its first frame.
    void startGame() {
        keyboard.press(Key::Space);
        update();
        screen.calls.clear();
        game.Draw(screen);
    }
};

}  // namespace fakes
