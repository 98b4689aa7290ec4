// The intro and outro screens shown outside a game, over one backdrop.
#include <array>
#include <string_view>

#include "game.h"

namespace shardfall {

namespace {

// Shown one at a time on the intro screen, each for three seconds.
constexpr std::array<std::string_view, 5> CreditMessages = {
    "--- coded by Tobrin ---",
    "press [m] to toggle sound",
    "press [p] for pause",
    "credits to Atari 2600",
    "be nice!",
};

constexpr int64_t kCreditMs = 3000;  // game ms per credit line

// Draws the backdrop across the screen's full width with its bottom edge on
// the screen's bottom edge, and returns the y of its top (screen units).
double renderBackdrop(Screen& screen, const ImageRef& backdrop) {
    const double screenWidth = static_cast<double>(screen.width());
    const double screenHeight = static_cast<double>(screen.height());
    if (!backdrop || backdrop->width() <= 0) return screenHeight;
    const double introScale = screenWidth / static_cast<double>(backdrop->width());
    const double introHeight = static_cast<double>(backdrop->height()) * introScale;
    const double top = screenHeight - introHeight;
    Affine t;
    t.scale(introScale).translate(0, top);
    screen.drawImage(*backdrop, t);
    return top;
}

}  // namespace

void Game::renderIntro(Screen& screen) {
    const double screenWidth = static_cast<double>(screen.width());
    const double screenHeight = static_cast<double>(screen.height());
    const double top = renderBackdrop(screen, introImage);

    if (logoImage) {
        const double lw = static_cast<double>(logoImage->width());
        const double lh = static_cast<double>(logoImage->height());
        Affine t;
        t.translate(screenWidth * 0.5 - lw * 0.5, screenHeight * 0.5 - lh / 1.5);
        screen.drawImage(*logoImage, t);
    }
    if (!fontFace) return;
    screen.drawText(*fontFace, "Press space to start", screenWidth * 0.5, top - 60, TextAlign::Center, 2,
                    ColorScale{});

    const int64_t count = static_cast<int64_t>(CreditMessages.size());
    int64_t creditIndex = (getTime() / kCreditMs) % count;
    if (creditIndex < 0) creditIndex += count;
    screen.drawText(*fontFace, std::string(CreditMessages[static_cast<size_t>(creditIndex)]), screenWidth * 0.5,
                    top, TextAlign::Center, 1, ColorScale{});
}

void Game::renderOutro(Screen& screen) {
    const double screenWidth = static_cast<double>(screen.width());
    const double top = renderBackdrop(screen, introImage);
    if (!fontFace) return;
    screen.drawText(*fontFace, "Your score: " + formatScore(score), screenWidth * 0.5, 40, TextAlign::Center, 2,
                    ColorScale{});
    renderHighscoreTable(screen, 140);
    if (enteringHighscore) return;
    screen.drawText(*fontFace, "Press space", screenWidth * 0.5, top - 40, TextAlign::Center, 1, ColorScale{});
}

}  // namespace shardfall
