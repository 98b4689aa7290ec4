// Where the in-game overlays stand in one frame (game_overlays.cpp): worked
// out once a frame by Game::hudPlaces and Game::pausePlace and handed to
// each pass that draws them. Screen units.
#pragma once

#include <cstddef>
#include <string>

#include "logic/core/affine.h"
#include "logic/core/inline_list.h"
#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"

namespace shardfall {

// A frame's icon places are kept on the stack, with room for a full row of
// lives and this many point icons (play collects at most 10 before a level
// ends or 5 before a bonus); more would go onto the heap.
inline constexpr size_t kPointIconsHeld = 16;

// Where the HUD's pieces stand in this frame, and the score's text.
struct Game::HudPlaces {
    InlineList<Affine, kMaxLives> lives;         // one per life icon, from the right
    InlineList<Affine, kPointIconsHeld> points;  // one per collected point extra
    std::string score;           // formatScore(score)
    double scoreX = 0, scoreY = 0, scoreScale = 1;  // its top left corner, grown by the HUD's scale
    bool scoreShown = false;     // it lies whole on the screen
    double outline = 0;          // screen units from each piece to its black copies
};

// Where "tea break!" stands (the top of its line box; its hint follows under
// it), and what of the level intro is drawn beside it.
struct Game::PausePlace {
    double top = 0;
    bool levelIntro = true;  // the level intro is drawn
    bool levelHints = true;  // and its hint lines
};

}  // namespace shardfall
