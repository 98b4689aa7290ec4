/*
 * Carries a game's pictures, ship outline and text face as one bundle, so that they can be loaded
 * without a game or passed from one game to another. LoadGameAssets fills a bundle from the files,
 * AssetsOf reads one out of a game, and GiveAssets writes one into a game. A failed load returns
 * only its error, so a half-filled bundle never reaches a caller.
 */
#include "logic/rules/game_assets.h"

#include "logic/rules/game.h"

namespace shardfall {

std::string PicturePath(const std::string& name) { return "assets/images/" + name + ".png"; }

GameAssets AssetsOf(const Game& g) {
    // Designated initializers must keep the order in which GameAssets declares its fields.
    return GameAssets{.rock = g.rockImage,
                      .bullet = g.bulletImage,
                      .background = g.backgroundImage,
                      .ship = g.ship.image,
                      .explosion = g.explosion.image,
                      .extraInner = g.extraImageInner,
                      .extraOutter = g.extraImageOutter,
                      .extraShield = g.extraImageShield,
                      .extraPoint = g.extraImagePoint,
                      .extraZoom = g.extraImageZoom,
                      .extraLife = g.extraImageLife,
                      .extraBullet = g.extraImageBullet,
                      .level = g.levelImage,
                      .intro = g.introImage,
                      .logo = g.logoImage,
                      .flame = g.flameImage,
                      .numbers = g.numberImages,
                      .shipOutline = g.ship.collisionPolygon,
                      .face = g.fontFace};
}

void GiveAssets(Game& g, const GameAssets& a) {
    g.rockImage = a.rock;
    g.bulletImage = a.bullet;
    g.backgroundImage = a.background;
    g.ship.image = a.ship;
    g.ship.collisionPolygon = a.shipOutline;
    g.explosion.image = a.explosion;
    // The bundle doesn't carry this flag, so it is set here: the explosion's position is in screen
    // units, not world units.
    g.explosion.noRelativeCoords = true;
    g.extraImageInner = a.extraInner;
    g.extraImageOutter = a.extraOutter;
    g.extraImageShield = a.extraShield;
    g.extraImagePoint = a.extraPoint;
    g.extraImageZoom = a.extraZoom;
    g.extraImageLife = a.extraLife;
    g.extraImageBullet = a.extraBullet;
    g.levelImage = a.level;
    g.introImage = a.intro;
    g.logoImage = a.logo;
    g.flameImage = a.flame;
    g.numberImages = a.numbers;
    g.fontFace = a.face;
}

Result<GameAssets> LoadGameAssets(Files& files, ImageLoader& images, std::shared_ptr<TextFace> face) {
    auto outline = LoadCollisionPolygon(files, kShipOutlineFile);
    if (!outline) return outline.error();
    GameAssets a;
    a.shipOutline = std::move(*outline);
    a.face = std::move(face);
    // Sized before the table below takes addresses of its elements; a later resize could leave
    // those pointers dangling.
    a.numbers.resize(10);
    // Entry i receives picture i of kPictureOrder: index 9 is "extra_life" and fills extraLife,
    // although GameAssets declares extraZoom first.
    ImageRef* fields[] = {&a.rock,       &a.bullet,      &a.background,  &a.ship,        &a.explosion,
                          &a.extraInner, &a.extraOutter, &a.extraShield, &a.extraPoint,  &a.extraLife,
                          &a.extraZoom,  &a.extraBullet, &a.intro,       &a.logo,        &a.numbers[0],
                          &a.numbers[1], &a.numbers[2],  &a.numbers[3],  &a.numbers[4],  &a.numbers[5],
                          &a.numbers[6], &a.numbers[7],  &a.numbers[8],  &a.numbers[9],  &a.level};
    // The one name left over is the flame, loaded separately below. This checks only the counts;
    // two swapped entries would still compile.
    static_assert(std::size(fields) + 1 == std::size(kPictureOrder));
    for (size_t i = 0; i < std::size(fields); i++) {
        auto image = images.load(PicturePath(kPictureOrder[i]));
        if (!image) return image.error();
        *fields[i] = *image;
    }
    if (auto flame = images.load(PicturePath(kFlamePicture))) {
        // When the file is missing, a.flame stays as default-constructed and loading still
        // succeeds.
        a.flame = *flame;
    } else if (!flame.error().missing) {
        return flame.error();
    }
    return a;
}

}  // namespace shardfall
