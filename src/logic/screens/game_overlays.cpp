// The overlays over the in-game frame: shield, lives, score, level intro and
// the pause text. Their sizes and places are fixed in screen units, whatever
// the view scale; on a screen smaller than 1280 × 720 the HUD (lives, score,
// point icons) grows from its corners so that it stays as large on the
// display, and texts that would not lie whole on the screen are left out.
// A pause during the level intro moves "tea break!" off the level's number,
// which stands where it would otherwise be.
#include <algorithm>
#include <array>
#include <cstddef>

#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/overlay_places.h"
#include "logic/screens/screen_layout.h"

namespace shardfall {

namespace {

// The HUD grows no further than this: a full row of lives (kMaxLives, from
// the right) and the score (from the left) keep apart up to about 2.3 on the
// 1920 units of the screen's width.
constexpr double kHudMostScale = 2.25;

// The shield is drawn at half its picture's size, whatever the view scale.
constexpr double kShieldScale = 0.5;

// The HUD's icons drop a shadow this dark.
constexpr float kIconShadowAlpha = 0.7f;

// The HUD's places at scale 1, in screen units from the top corners.
constexpr double kHudIconScale = 0.1;     // life and point icons: a tenth of their pictures
constexpr double kLifeRowY = -30;         // the life icons' row, from the top edge (upwards)
constexpr double kLifeIconPitch = 80;     // from one life icon to the next, leftwards
constexpr double kPointRowY = 30;         // the point icons' row, from the top edge
constexpr double kPointIconPitch = 30;    // from one point icon to the next, rightwards
constexpr double kScoreX = 50, kScoreY = 20;  // the score text's top left corner

// Life icon k: the ship a quarter turn clockwise at a tenth of its size, in
// a row from the top right corner leftwards, kLifeIconPitch apart, all of it
// grown by `hud` about that corner.
Affine lifeIconPlace(const Image& ship, int64_t screenWidth, int64_t k, double hud) {
    const int64_t iw = ship.width(), ih = ship.height();
    const double sw = static_cast<double>(screenWidth);
    Affine t;
    t.translate(static_cast<double>(iw) * 0.5, static_cast<double>(ih / 2))
        .scale(kHudIconScale)
        .rotate(kPi / 2)
        .translate(sw, kLifeRowY)
        .translate(-kLifeIconPitch * static_cast<double>(k), 0);
    if (hud != 1) t.translate(-sw, 0).scale(hud).translate(sw, 0);
    return t;
}

// Point icon i under the score, spaced by the ship picture's height (hS),
// not the point picture's, grown by `hud` about the top left corner.
Affine pointIconPlace(const Image& point, double hS, int64_t i, double hud) {
    Affine t;
    t.translate(static_cast<double>(point.width()) * 0.5, hS)
        .scale(kHudIconScale)
        .translate(kPointIconPitch * static_cast<double>(i), kPointRowY);
    if (hud != 1) t.scale(hud);
    return t;
}

}  // namespace

void Game::renderShield(Screen& screen) {
    if (!extraImageShield) return;
    const int64_t now = getTime();
    // Steady until its last seconds, then blinking by the game clock. A
    // hidden frame does not turn the shield.
    if (shieldTill - now < kShieldBlinkFromMs && now % kShieldBlinkPeriodMs > kShieldBlinkLastShownMs) return;

    const Image& img = *extraImageShield;
    const int64_t w = img.width(), h = img.height();
    const int64_t sw = screen.width(), sh = screen.height();
    Affine t;
    t.translate(static_cast<double>(-(w / 2)), static_cast<double>(-(h / 2)))
        .scale(kShieldScale)
        .rotate(shieldRotation)
        .translate(static_cast<double>(sw / 2), static_cast<double>(sh / 2));

    // One step per drawn frame; this frame shows the angle from before it.
    shieldRotation += kShieldTurn;
    if (shieldRotation > kTwoPi) shieldRotation -= kTwoPi;

    screen.drawImage(img, t);
}

void Game::renderOverlays(Screen& screen) {
    const HudPlaces hud = hudPlaces(screen);
    renderHudOutline(screen, hud);
    renderLives(screen, hud);
    renderScore(screen, hud);
    const PausePlace pause = pausePlace(screen);
    if (levelIntro > 0) renderLevelIntro(screen, pause);
    if (paused) {
        renderPauseHint(screen, pause);
        renderPause(screen, pause);  // last: "tea break!" over everything
    }
}

double Game::hudScale(const Screen& screen) const {
    return std::min(legibleScale(screen.pixelsPerUnit()), kHudMostScale);
}

Game::HudPlaces Game::hudPlaces(const Screen& screen) const {
    const double hud = hudScale(screen);
    HudPlaces at;
    if (ship.image) {
        at.lives.reserve(static_cast<size_t>(std::max<int64_t>(lives, 0)));
        for (int64_t k = 0; k < lives; k++) at.lives.push_back(lifeIconPlace(*ship.image, screen.width(), k, hud));
    }
    if (extraImagePoint) {
        // Spaced by the ship picture's height, not the point picture's.
        const double hS = ship.image ? static_cast<double>(ship.image->height()) : 0.0;
        at.points.reserve(static_cast<size_t>(std::max<int64_t>(collectedExtraPoints, 0)));
        for (int64_t i = 0; i < collectedExtraPoints; i++)
            at.points.push_back(pointIconPlace(*extraImagePoint, hS, i, hud));
    }
    at.scoreX = kScoreX * hud;
    at.scoreY = kScoreY * hud;
    at.scoreScale = hud;
    if (fontFace) {
        at.score = formatScore(score);
        at.scoreShown = textOnScreen(screen, *fontFace, at.score, at.scoreX, at.scoreY, TextAlign::Start, hud);
    }
    at.outline = outlineOffset(screen.pixelsPerUnit(), hud);
    return at;
}

void Game::renderHudOutline(Screen& screen, const HudPlaces& at) {
    const double d = at.outline;
    const ColorScale shadow{0, 0, 0, kIconShadowAlpha};
    for (const Affine& place : at.lives) {
        Affine t = place;
        screen.drawImage(*ship.image, t.translate(d, d), shadow);
    }
    if (at.scoreShown) {
        const ColorScale black{0, 0, 0, kOutlineAlpha};
        for (const double dx : {-d, d})
            for (const double dy : {-d, d})
                screen.drawText(*fontFace, at.score, at.scoreX + dx, at.scoreY + dy, TextAlign::Start, at.scoreScale,
                                black);
    }
    for (const Affine& place : at.points) {
        Affine t = place;
        screen.drawImage(*extraImagePoint, t.translate(d, d), shadow);
    }
}

void Game::renderLives(Screen& screen, const HudPlaces& at) {
    for (const Affine& place : at.lives) screen.drawImage(*ship.image, place);
}

void Game::renderScore(Screen& screen, const HudPlaces& at) {
    if (at.scoreShown)
        screen.drawText(*fontFace, at.score, at.scoreX, at.scoreY, TextAlign::Start, at.scoreScale, ColorScale{});
    for (const Affine& place : at.points) screen.drawImage(*extraImagePoint, place);
}

namespace {

// The level intro's hint lines: their line boxes' tops this far above the
// "level" picture's top, at this scale.
constexpr int64_t kHintAboveLevel = 150;
constexpr int64_t kHint2AboveLevel = 70;
constexpr double kLevelHintScale = 2;

constexpr const char* kPauseText = "tea break!";
constexpr double kPauseScale = 3;
constexpr double kPauseHintGap = 16;  // from its line box down to the hint's
// Paused during the level intro, "tea break!" and its hint keep this far
// from the level's number and picture.
constexpr double kPauseClear = 32;

// The picture of digit d, if there is one.
const Image* digitPicture(const std::vector<ImageRef>& numberImages, int64_t d) {
    return d >= 0 && static_cast<size_t>(d) < numberImages.size() && numberImages[static_cast<size_t>(d)]
               ? numberImages[static_cast<size_t>(d)].get()
               : nullptr;
}

}  // namespace

// At the screen's centre, unless the game was paused during the level intro,
// whose number stands there. Then under the number where there is room
// (nothing of the level intro moves); else above the "level" picture, in
// place of the hint lines, which are left out; else, on a window too flat
// for either, at the centre, and the level intro is left out.
Game::PausePlace Game::pausePlace(const Screen& screen) const {
    const double sh = static_cast<double>(screen.height());
    PausePlace at;
    at.top = sh * 0.5;
    if (!paused || levelIntro <= 0) return at;

    const int64_t n = level + 1, half = screen.height() / 2;
    int64_t numberBottom = half, levelTop = half;
    for (const Image* digit : {digitPicture(numberImages, n / 10), digitPicture(numberImages, n % 10)})
        if (digit) numberBottom = std::max(numberBottom, half + digit->height());
    if (levelImage) levelTop = half - levelImage->height();
    const double height =
        kLineHeight * kPauseScale + kPauseHintGap + kLineHeight * legibleScale(screen.pixelsPerUnit());

    const double below = static_cast<double>(numberBottom) + kPauseClear;
    if (below + height <= sh - kScreenMargin) {
        at.top = below;
        return at;
    }
    // Above the picture: as near it as under the number, or, where the room
    // is scarce, in the middle of it.
    const double room = static_cast<double>(levelTop);
    const double above = std::max(room - kPauseClear - height, (room - height) / 2);
    at.levelHints = false;
    if (above >= 0) {
        at.top = above;
        return at;
    }
    at.levelIntro = false;
    return at;
}

void Game::renderLevelIntro(Screen& screen, const PausePlace& pause) {
    if (!pause.levelIntro) return;
    const int64_t sw = screen.width(), sh = screen.height();
    const int64_t n = level + 1;  // the number the player sees

    // levelIntro counts the ticks down: a fade in at the start, a fade out at the end.
    float alpha = 1;
    if (kLevelIntroTicks - levelIntro < kLevelIntroFadeTicks)
        alpha = static_cast<float>(kLevelIntroTicks - levelIntro) / kLevelIntroFadeTicks;
    else if (levelIntro < kLevelIntroFadeTicks)
        alpha = static_cast<float>(levelIntro) / kLevelIntroFadeTicks;
    const ColorScale fade = ColorScale::fade(alpha);

    if (const Image* tens = digitPicture(numberImages, n / 10)) {
        Affine t;
        t.translate(static_cast<double>(sw / 2 - tens->width()), static_cast<double>(sh / 2));
        screen.drawImage(*tens, t, fade);
    }
    if (const Image* units = digitPicture(numberImages, n % 10)) {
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

    if (!pause.levelHints || !fontFace || level < 0 || static_cast<size_t>(level) >= levels.size() ||
        !levels[static_cast<size_t>(level)])
        return;
    const Level& lv = currentLevel();
    // A hint line is left out where it would not lie whole on the screen.
    const auto hint = [&](const std::string& text, int64_t y) {
        if (text.empty()) return;
        const double x = static_cast<double>(sw / 2), top = static_cast<double>(y);
        if (!textOnScreen(screen, *fontFace, text, x, top, TextAlign::Center, kLevelHintScale)) return;
        screen.drawText(*fontFace, text, x, top, TextAlign::Center, kLevelHintScale, fade);
    };
    hint(lv.Hint, sh / 2 - lh - kHintAboveLevel);
    hint(lv.Hint2, sh / 2 - lh - kHint2AboveLevel);
}

void Game::renderPauseHint(Screen& screen, const PausePlace& at) {
    if (!fontFace) return;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    RichLine line = {{"press ", false}, {bindings.label(Action::Pause), true}};
    if (controllers > 0) line.insert(line.end(), {{" or ", false}, {"Start", true}});
    line.push_back({" to get back to the rocks", false});
    const double top = at.top + kLineHeight * kPauseScale + kPauseHintGap;
    const TextBlock block = stackLines(*fontFace, {{line}}, s, sw * 0.5, true, top);
    if (!block.fits(sw, sh, {})) return;
    drawBlock(screen, *fontFace, block, outlineOffset(screen.pixelsPerUnit(), s));
}

void Game::renderPause(Screen& screen, const PausePlace& at) {
    if (!fontFace) return;
    // Blinks by the wall clock, since the game clock stands still while paused.
    if (services().clock.nowMs() % kBlinkPeriodMs >= kBlinkOnMs) return;
    const double x = static_cast<double>(screen.width()) * 0.5, y = at.top;
    if (!textOnScreen(screen, *fontFace, kPauseText, x, y, TextAlign::Center, kPauseScale)) return;
    screen.drawText(*fontFace, kPauseText, x, y, TextAlign::Center, kPauseScale, ColorScale{});
}

}  // namespace shardfall
