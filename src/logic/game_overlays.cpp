// The overlays over the in-game frame: shield, lives, score, level intro and
// the pause text. Their sizes and places are fixed in screen units, whatever
// the view scale.
#include "game.h"
#include "game_rules.h"

namespace shardfall {

void Game::renderShield(Screen& screen) {
    if (!extraImageShield) return;
    const int64_t now = getTime();
    // Steady until the last two seconds, then blinking: shown for remainders
    // 0 to 50 of every 100 game ms. A hidden frame does not turn the shield.
    if (shieldTill - now < 2000 && now % 100 > 50) return;

    const Image& img = *extraImageShield;
    const int64_t w = img.width(), h = img.height();
    const int64_t sw = screen.width(), sh = screen.height();
    Affine t;
    t.translate(static_cast<double>(-(w / 2)), static_cast<double>(-(h / 2)))
        .scale(0.5)
        .rotate(shieldRotation)
        .translate(static_cast<double>(sw / 2), static_cast<double>(sh / 2));

    // One step per drawn frame; this frame shows the angle from before it.
    shieldRotation += 0.1;
    if (shieldRotation > kTwoPi) shieldRotation -= kTwoPi;

    screen.drawImage(img, t);
}

void Game::renderLives(Screen& screen) {
    if (lives == 0 || !ship.image) return;
    const Image& img = *ship.image;
    const int64_t iw = img.width(), ih = img.height();
    const int64_t sw = screen.width();
    // The ship a quarter turn clockwise at a tenth of its size, in a row from
    // the top right corner leftwards, 80 units apart.
    for (int64_t k = 0; k < lives; k++) {
        Affine t;
        t.translate(static_cast<double>(iw) * 0.5, static_cast<double>(ih / 2))
            .scale(0.1)
            .rotate(kPi / 2)
            .translate(static_cast<double>(sw), -30)
            .translate(static_cast<double>(-80 * k), 0);
        screen.drawImage(img, t);
    }
}

void Game::renderScore(Screen& screen) {
    if (fontFace) screen.drawText(*fontFace, formatScore(score), 50, 20, TextAlign::Start, 1, ColorScale{});
    if (!extraImagePoint) return;
    const Image& point = *extraImagePoint;
    // Spaced by the ship picture's height, not the point picture's.
    const double hS = ship.image ? static_cast<double>(ship.image->height()) : 0.0;
    for (int64_t i = 0; i < collectedExtraPoints; i++) {
        Affine t;
        t.translate(static_cast<double>(point.width()) * 0.5, hS)
            .scale(0.1)
            .translate(static_cast<double>(30 * i), 30);
        screen.drawImage(point, t);
    }
}

void Game::renderLevelIntro(Screen& screen) {
    const int64_t sw = screen.width(), sh = screen.height();
    const int64_t n = level + 1;  // the number the player sees

    // levelIntro counts the ticks down: a fade in at the start, a fade out at the end.
    float alpha = 1;
    if (kLevelIntroTicks - levelIntro < kLevelIntroFadeTicks)
        alpha = static_cast<float>(kLevelIntroTicks - levelIntro) / kLevelIntroFadeTicks;
    else if (levelIntro < kLevelIntroFadeTicks)
        alpha = static_cast<float>(levelIntro) / kLevelIntroFadeTicks;
    const ColorScale fade = ColorScale::fade(alpha);

    const auto digit = [&](int64_t d) -> const Image* {
        return d >= 0 && static_cast<size_t>(d) < numberImages.size() && numberImages[static_cast<size_t>(d)]
                   ? numberImages[static_cast<size_t>(d)].get()
                   : nullptr;
    };
    if (const Image* tens = digit(n / 10)) {
        Affine t;
        t.translate(static_cast<double>(sw / 2 - tens->width()), static_cast<double>(sh / 2));
        screen.drawImage(*tens, t, fade);
    }
    if (const Image* units = digit(n % 10)) {
        Affine t;
        t.translate(static_cast<double>(sw / 2), static_cast<double>(sh / 2));
        screen.drawImage(*units, t, fade);
    }
    const int64_t lh = levelImage ? levelImage->height() : 0;
    if (levelImage) {
        Affine t;
        t.translate(static_cast<double>(sw / 2 - levelImage->width() / 2), static_cast<double>(sh / 2 - lh));
        screen.drawImage(*levelImage, t, fade);
    }

    if (!fontFace || level < 0 || static_cast<size_t>(level) >= levels.size() || !levels[static_cast<size_t>(level)])
        return;
    const Level& lv = currentLevel();
    if (!lv.Hint.empty())
        screen.drawText(*fontFace, lv.Hint, static_cast<double>(sw / 2), static_cast<double>(sh / 2 - lh - 150),
                        TextAlign::Center, 2, fade);
    if (!lv.Hint2.empty())
        screen.drawText(*fontFace, lv.Hint2, static_cast<double>(sw / 2), static_cast<double>(sh / 2 - lh - 70),
                        TextAlign::Center, 2, fade);
}

void Game::renderPause(Screen& screen) {
    if (!fontFace) return;
    // Blinks by the wall clock, since the game clock stands still while paused.
    if (services().clock.nowMs() % kBlinkPeriodMs >= kBlinkOnMs) return;
    screen.drawText(*fontFace, "tea break!", static_cast<double>(screen.width()) * 0.5,
                    static_cast<double>(screen.height()) * 0.5, TextAlign::Center, 3, ColorScale{});
}

}  // namespace shardfall
