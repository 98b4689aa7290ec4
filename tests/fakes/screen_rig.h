// The game fixture with pictures of odd sizes (so that a width taken for a
// height, or a half rounded the wrong way, shows), without sound, levels or
// highscores (each test sets up what it looks at) and with the random source
// of seed 1: for the tests of what the screens and overlays draw and of the
// name entry.
#pragma once

#include <string>

#include "game_fixture.h"
#include "logic/screens/overlay_places.h"

namespace fakes {

struct GameRig : GameFixture {
    GameRig() : GameFixture({.seed = 1, .playable = false}) {
        game.ship.image = image("raumschiff", 200, 120);
        game.extraImageShield = image("extra_shield", 301, 201);
        game.extraImagePoint = image("extra_point", 90, 70);
        game.levelImage = image("level", 401, 151);
        game.introImage = image("intro_ground", 1920, 600);
        game.logoImage = image("logo", 800, 300);
        game.numberImages.clear();
        for (int d = 0; d < 10; d++) game.numberImages.push_back(image(std::to_string(d), 101 + d, 160));
    }

    // One tick of name entry with the keys set up so far; presses last one tick.
    void entryTick() {
        game.updateHighscoreEntry();
        keyboard.endTick();
    }
};

// The in-game overlays one at a time, each where the frame puts it (the
// frame works the places out once for all of them).
inline void drawLives(shardfall::Game& game, shardfall::Screen& screen) {
    game.renderLives(screen, game.hudPlaces(screen));
}
inline void drawScore(shardfall::Game& game, shardfall::Screen& screen) {
    game.renderScore(screen, game.hudPlaces(screen));
}
inline void drawLevelIntro(shardfall::Game& game, shardfall::Screen& screen) {
    game.renderLevelIntro(screen, game.pausePlace(screen));
}
inline void drawPause(shardfall::Game& game, shardfall::Screen& screen) {
    game.renderPause(screen, game.pausePlace(screen));
}

}  // namespace fakes
