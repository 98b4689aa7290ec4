// A whole game built on the fakes: images with the shipped sizes, a fake
// audio output, a fixed clock, scripted keys and a seeded random source.
#pragma once

#include <memory>

#include "fakes.h"
#include "game.h"

namespace fakes {

class SilentAudioSystem : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> openOutput(int) override {
        auto out = std::make_unique<FakeAudioOutput>();
        output = out.get();
        return out;
    }
    FakeAudioOutput* output = nullptr;
};

// "Decodes" any bytes into one second of silence; `fail` names files to refuse.
class SilenceDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string& bytes) override {
        if (bytes == "bad") return Error{"not an Ogg Vorbis stream"};
        return std::vector<int16_t>(44100 * 2, 0);
    }
};

inline void addMusicFiles(MemFiles& files) {
    for (const char* n : kSoundNames) files.files[std::string("assets/music/") + n + ".ogg"] = "ogg";
}

struct GameFixture {
    FakeClock clock;
    FakeKeyboard keyboard;
    FakeRandom random{42};
    MemFiles files;
    SilentAudioSystem audioSystem;
    SilenceDecoder decoder;
    std::unique_ptr<Game> game;
    RecordingScreen screen{1920, 1080};

    GameFixture() {
        addMusicFiles(files);
        game = std::make_unique<Game>(GameServices{clock, keyboard, random, files});
        Game& g = *game;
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
        for (int d = 0; d < 10; d++) g.numberImages.push_back(image(std::to_string(d), 120, 160));
        g.ship.image = image("raumschiff", 600, 440);
        g.ship.collisionPolygon = {{-0.8, 0}, {0.8, -0.7}, {0.6, 0}, {0.8, 0.7}};
        g.explosion.image = image("explosion", 512, 512);
        g.explosion.noRelativeCoords = true;
        g.fontFace = std::make_shared<FakeFace>();
        auto audio = Audio::NewAudio(audioSystem, files, decoder, false);
        g.audio = std::move(*audio);
        g.levels = GenerateLevels();
        g.highscores = defaultHighscores();
    }

    Game& operator*() { return *game; }
    Game* operator->() { return game.get(); }

    // One tick of Update with the keys as scripted; presses last one tick.
    bool update() {
        bool goOn = game->Update();
        keyboard.endTick();
        return goOn;
    }
    // One frame of 1/60 s: the clock advances, one tick, one frame drawn.
    void step(int ticks = 1) {
        for (int i = 0; i < ticks; i++) {
            clock.advance(16);
            update();
            screen.calls.clear();
            game->Draw(screen);
        }
    }
    // Appends a rock of the given size at world (x, y) to the game's rocks.
    RockPtr addRock(double x, double y, int64_t size, double vx = 0, double vy = 0) {
        auto r = std::make_shared<Rock>();
        r->sprite.posX = x;
        r->sprite.posY = y;
        r->sprite.scale = RockScale[size];
        r->sprite.image = game->rockImage;
        r->sprite.collisionCircleRadius = 0.95;
        r->sprite.rock = r.get();
        r->velocityX = vx;
        r->velocityY = vy;
        r->size = size;
        game->rocks.push_back(r);
        return r;
    }
    // Starts a new game from the intro screen and draws its first frame.
    void startGame() {
        keyboard.press(Key::Space);
        update();
        screen.calls.clear();
        game->Draw(screen);
    }
};

}  // namespace fakes
