// What a game takes from the assets: the pictures, the ship's outline and
// the text face; where start-up finds them; and the assets alone, loaded for
// a game that is only played again (its pictures need not be decoded: their
// sizes are what the rules see).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "logic/world/sprite.h"

namespace shardfall {

class Game;

// "Raumschiff" is German for spaceship: the ship's picture and outline keep that name.
inline constexpr const char* kShipOutlineFile = "assets/polylines/raumschiff.poly.json";
// The engine flames: a picture of the game's own beyond the others. Without
// the file the ship flies without flames; a damaged one is refused like any
// other picture.
inline constexpr const char* kFlamePicture = "flame";
// Every picture, in the order in which start-up loads them.
inline constexpr const char* kPictureOrder[] = {
    "asteroid", "bullet", "background", "raumschiff", "explosion", "extra_inner", "extra_outter",
    "extra_shield", "extra_point", "extra_life", "extra_zoom", "extra_bullet", "intro_ground", "logo",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "level", kFlamePicture};
// "assets/images/<name>.png".
std::string PicturePath(const std::string& name);

struct GameAssets {
    ImageRef rock, bullet, background, ship, explosion, extraInner, extraOutter, extraShield, extraPoint,
        extraZoom, extraLife, extraBullet, level, intro, logo, flame;
    std::vector<ImageRef> numbers;  // "0" to "9"
    std::vector<Vector> shipOutline;
    std::shared_ptr<TextFace> face;
};
GameAssets AssetsOf(const Game& game);
void GiveAssets(Game& game, const GameAssets& assets);

// The ship's outline and every picture through `images`, in start-up's
// order (the first failure is returned; a missing flame picture is none),
// with `face` as the text face.
Result<GameAssets> LoadGameAssets(Files& files, ImageLoader& images, std::shared_ptr<TextFace> face);

}  // namespace shardfall
