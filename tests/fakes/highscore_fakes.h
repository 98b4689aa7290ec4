// A Game built from the fakes, with named fake pictures and a monospaced
// face, for the name-entry, table, overlay and screen tests.
#pragma once

#include <memory>
#include <string>

#include "fakes.h"
#include "game.h"

namespace fakes {

struct GameRig {
    FakeClock clock;
    FakeKeyboard keyboard;
    FakeRandom random;
    MemFiles files;
    std::shared_ptr<FakeFace> face = std::make_shared<FakeFace>(14.0);
    Game game{GameServices{clock, keyboard, random, files}};

    GameRig() {
        game.fontFace = face;
        game.ship.image = image("raumschiff", 200, 120);
        game.extraImageShield = image("extra_shield", 301, 201);
        game.extraImagePoint = image("extra_point", 90, 70);
        game.levelImage = image("level", 401, 151);
        game.introImage = image("intro_ground", 1920, 600);
        game.logoImage = image("logo", 800, 300);
        for (int d = 0; d < 10; d++) game.numberImages.push_back(image(std::to_string(d), 101 + d, 160));
    }

    // One tick of name entry with the keys set up so far; presses last one tick.
    void entryTick() {
        game.updateHighscoreEntry();
        keyboard.endTick();
    }
};

}  // namespace fakes
