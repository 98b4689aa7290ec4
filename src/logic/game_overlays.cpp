// The overlays over the in-game frame: shield, lives, score, level intro and
// the pause text. Their sizes and places are fixed in screen units, whatever
// the view scale; on a screen smaller than 1280 × 720 the HUD (lives, score,
// point icons) grows from its corners so that it stays as large on the
// display, and texts that would not lie whole on the screen are left out.
#include <algorithm>

#include "game.h"
#include "game_rules.h"
#include "screen_layout.h"

namespace shardfall {

namespace {

// The HUD grows no further than this: a full row of lives (kMaxLives, from
// the right) and the score (from the left) keep apart up to about 2.3 on the
// 1920 units of the screen's width.
constexpr double kHudMostScale = 2.25;

// The HUD's icons drop a shadow this dark.
constexpr float kIconShadowAlpha = 0.7f;

// Life icon k: the ship a quarter turn clockwise at a tenth of its size, in
// a row from the top right corner leftwards, 80 units apart, all of it grown
// by `hud` about that corner.
Affine lifeIconPlace(const Image& ship, int64_t screenWidth, int64_t k, double hud) {
    const int64_t iw = ship.width(), ih = ship.height();
    const double sw = static_cast<double>(screenWidth);
    Affine t;
    t.translate(static_cast<double>(iw) * 0.5, static_cast<double>(ih / 2))
        .scale(0.1)
        .rotate(kPi / 2)
        .translate(sw, -30)
        .translate(static_cast<double>(-80 * k), 0);
    if (hud != 1) t.translate(-sw, 0).scale(hud).translate(sw, 0);
    return t;
}

// Point icon i under the score, spaced by the ship picture's height (hS),
// not the point picture's, grown by `hud` about the top left corner.
Affine pointIconPlace(const Image& point, double hS, int64_t i, double hud) {
    Affine t;
    t.translate(static_cast<double>(point.width()) * 0.5, hS)
        .scale(0.1)
        .translate(static_cast<double>(30 * i), 30);
    if (hud != 1) t.scale(hud);
    return t;
}

// Where the score text stands: (50, 20) at scale 1, grown by `hud` about
// the top left corner.
struct ScorePlace {
    double x, y, scale;
};
ScorePlace scorePlace(double hud) { return {50 * hud, 20 * hud, hud}; }

}  // namespace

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

double Game::hudScale(const Screen& screen) const {
    return std::min(legibleScale(screen.pixelsPerUnit()), kHudMostScale);
}

void Game::renderHudOutline(Screen& screen) {
    const double hud = hudScale(screen);
    const double d = outlineOffset(screen.pixelsPerUnit(), hud);
    const ColorScale shadow{0, 0, 0, kIconShadowAlpha};
    if (ship.image) {
        for (int64_t k = 0; k < lives; k++) {
            Affine t = lifeIconPlace(*ship.image, screen.width(), k, hud);
            screen.drawImage(*ship.image, t.translate(d, d), shadow);
        }
    }
    if (fontFace) {
        const ScorePlace p = scorePlace(hud);
        const std::string text = formatScore(score);
        if (textOnScreen(screen, *fontFace, text, p.x, p.y, TextAlign::Start, p.scale)) {
            const ColorScale black{0, 0, 0, kOutlineAlpha};
            for (const double dx : {-d, d})
                for (const double dy : {-d, d})
                    screen.drawText(*fontFace, text, p.x + dx, p.y + dy, TextAlign::Start, p.scale, black);
        }
    }
    if (extraImagePoint) {
        const double hS = ship.image ? static_cast<double>(ship.image->height()) : 0.0;
        for (int64_t i = 0; i < collectedExtraPoints; i++) {
            Affine t = pointIconPlace(*extraImagePoint, hS, i, hud);
            screen.drawImage(*extraImagePoint, t.translate(d, d), shadow);
        }
    }
}

void Game::renderLives(Screen& screen) {
    if (lives == 0 || !ship.image) return;
    const double hud = hudScale(screen);
    for (int64_t k = 0; k < lives; k++)
        screen.drawImage(*ship.image, lifeIconPlace(*ship.image, screen.width(), k, hud));
}

void Game::renderScore(Screen& screen) {
    const double hud = hudScale(screen);
    if (fontFace) {
        const ScorePlace p = scorePlace(hud);
        const std::string text = formatScore(score);
        if (textOnScreen(screen, *fontFace, text, p.x, p.y, TextAlign::Start, p.scale))
            screen.drawText(*fontFace, text, p.x, p.y, TextAlign::Start, p.scale, ColorScale{});
    }
    if (!extraImagePoint) return;
    const Image& point = *extraImagePoint;
    // Spaced by the ship picture's height, not the point picture's.
    const double hS = ship.image ? static_cast<double>(ship.image->height()) : 0.0;
    for (int64_t i = 0; i < collectedExtraPoints; i++) screen.drawImage(point, pointIconPlace(point, hS, i, hud));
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
    // A hint line is left out where it would not lie whole on the screen.
    const auto hint = [&](const std::string& text, int64_t y) {
        if (text.empty()) return;
        const double x = static_cast<double>(sw / 2), top = static_cast<double>(y);
        if (!textOnScreen(screen, *fontFace, text, x, top, TextAlign::Center, 2)) return;
        screen.drawText(*fontFace, text, x, top, TextAlign::Center, 2, fade);
    };
    hint(lv.Hint, sh / 2 - lh - 150);
    hint(lv.Hint2, sh / 2 - lh - 70);
}

namespace {

constexpr double kPauseScale = 3;   // "tea break!"
constexpr double kPauseHintGap = 16;  // from its line box down to the hint's

}  // namespace

void Game::renderPauseHint(Screen& screen) {
    if (!fontFace) return;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    RichLine line = {{"press ", false}, {"P", true}};
    if (controllers > 0) line.insert(line.end(), {{" or ", false}, {"Start", true}});
    line.push_back({" to get back to the rocks", false});
    const double top = sh * 0.5 + kLineHeight * kPauseScale + kPauseHintGap;
    const TextBlock block = stackLines(*fontFace, {{line}}, s, sw * 0.5, true, top);
    if (!block.fits(sw, sh, {})) return;
    drawBlock(screen, *fontFace, block, outlineOffset(screen.pixelsPerUnit(), s));
}

void Game::renderPause(Screen& screen) {
    if (!fontFace) return;
    // Blinks by the wall clock, since the game clock stands still while paused.
    if (services().clock.nowMs() % kBlinkPeriodMs >= kBlinkOnMs) return;
    const double x = static_cast<double>(screen.width()) * 0.5, y = static_cast<double>(screen.height()) * 0.5;
    if (!textOnScreen(screen, *fontFace, "tea break!", x, y, TextAlign::Center, kPauseScale)) return;
    screen.drawText(*fontFace, "tea break!", x, y, TextAlign::Center, kPauseScale, ColorScale{});
}

}  // namespace shardfall
