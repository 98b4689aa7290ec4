// Start-up: every asset is loaded in one fixed order (which decides the
// failure reported when several are missing), then the game record is built.
#include "font/font_data.h"
#include "logic/rules/game.h"
#include "logic/rules/game_assets.h"

namespace shardfall {

namespace {

constexpr double kFontSize = 24;  // screen units

Result<ImageRef> loadImage(ImageLoader& loader, const std::string& name) { return loader.load(PicturePath(name)); }

}  // namespace

Result<std::unique_ptr<Game>> BuildGame(StartupServices& s) {
    auto polygon = LoadCollisionPolygon(s.files, kShipOutlineFile);
    if (!polygon) return polygon.error();

    auto fontSource = s.fonts.parse(fontData(), fontSize());
    if (!fontSource) return fontSource.error();

    s.loop.requestFullscreen();

    // Every picture and every sound may decode in the background from here
    // on, while the display starts; the loads below still take them in the
    // fixed order, which decides the failure reported.
    // The sounds first: they take the longest.
    PendingSounds sounds(s.files, s.decoder, s.jobs);
    std::vector<std::string> picturePaths;
    for (const char* name : kPictureOrder) picturePaths.push_back(PicturePath(name));
    s.images.prefetch(picturePaths);
    s.loop.prepareWindow();

    // Loads the named images into the given fields, stopping at the first failure.
    auto loadAll = [&](std::initializer_list<std::pair<const char*, ImageRef*>> images) -> Status {
        for (const auto& [name, field] : images) {
            auto img = loadImage(s.images, name);
            if (!img) return img.error();
            *field = *img;
        }
        return Ok{};
    };

    auto game = std::make_unique<Game>(GameServices{s.clock, s.loop.keyboard(), s.random, s.files, &s.loop});
    Game& g = *game;
    ImageRef shipImage, explosionImage;
    if (auto st = loadAll({{"asteroid", &g.rockImage},
                           {"bullet", &g.bulletImage},
                           {"background", &g.backgroundImage},
                           {"raumschiff", &shipImage},
                           {"explosion", &explosionImage}});
        !st)
        return st.error();

    // The sound on unless the player turned it off, and the volumes as set.
    auto audio = Audio::NewAudio(s.audio, s.files, sounds, LoadMutedState(s.files, false), LoadVolumes(s.files));
    if (!audio) return audio.error();

    if (auto st = loadAll({{"extra_inner", &g.extraImageInner},
                           {"extra_outter", &g.extraImageOutter},
                           {"extra_shield", &g.extraImageShield},
                           {"extra_point", &g.extraImagePoint},
                           {"extra_life", &g.extraImageLife},
                           {"extra_zoom", &g.extraImageZoom},
                           {"extra_bullet", &g.extraImageBullet},
                           {"intro_ground", &g.introImage},
                           {"logo", &g.logoImage}});
        !st)
        return st.error();

    auto levels = GenerateLevels();

    g.numberImages.resize(10);
    for (int digit = 0; digit < 10; digit++) {
        auto img = loadImage(s.images, std::to_string(digit));
        if (!img) return img.error();
        g.numberImages[static_cast<size_t>(digit)] = *img;
    }
    if (auto st = loadAll({{"level", &g.levelImage}}); !st) return st.error();
    if (auto flame = loadImage(s.images, kFlamePicture)) {
        g.flameImage = *flame;
    } else if (!flame.error().missing) {
        return flame.error();
    }

    g.bindings = LoadKeyBindings(s.files, s.loop.keyboard().names());
    g.highscores = LoadHighscores(s.files);

    g.ship.image = shipImage;
    g.ship.collisionPolygon = std::move(*polygon);
    g.explosion.image = explosionImage;
    g.explosion.noRelativeCoords = true;
    g.fontFace = (*fontSource)->face(kFontSize);
    g.audio = std::move(*audio);
    g.levels = std::move(levels);
    return game;
}

}  // namespace shardfall
