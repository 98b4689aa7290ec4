// Entering a name on the outro screen and drawing the highscore table.
#include <cinttypes>
#include <cstdio>

#include "game.h"
#include "game_rules.h"

namespace shardfall {

namespace {

// The charset character `steps` places after (or before, for -1) `r`; a
// character outside the charset counts as its first one.
char32_t stepCharacter(char32_t r, int64_t steps) {
    const int64_t n = static_cast<int64_t>(HighscoreNameCharset.size());
    const int64_t p = indexOfRune(HighscoreNameCharset, r);
    return HighscoreNameCharset[static_cast<size_t>((p + n + steps) % n)];
}

// Name text padded with blanks to `width` characters (code points); a longer
// name is kept whole.
std::string padRight(const std::string& utf8, size_t width) {
    const size_t len = utf8Length(utf8);
    return len >= width ? utf8 : utf8 + std::string(width - len, ' ');
}

}  // namespace

void Game::updateHighscoreEntry() {
    const Keyboard& keys = services().keyboard;
    const bool cursorInName = newEntryCursor >= 0 && static_cast<size_t>(newEntryCursor) < newEntryName.size();
    if (cursorInName) {
        char32_t& ch = newEntryName[static_cast<size_t>(newEntryCursor)];
        if (keys.wentDown(Key::Up)) ch = stepCharacter(ch, +1);
        if (keys.wentDown(Key::Down)) ch = stepCharacter(ch, -1);
    }
    if (keys.wentDown(Key::Left) && newEntryCursor > 0) newEntryCursor--;
    if (keys.wentDown(Key::Right) && newEntryCursor < static_cast<int64_t>(kHighscoreNameLength) - 1)
        newEntryCursor++;
    if (keys.wentDown(Key::Enter)) {
        std::u32string name = newEntryName;
        while (!name.empty() && name.back() == U' ') name.pop_back();  // blanks only, not tabs
        HighscoreEntry entry{runesToUtf8(name), level + 1, score};
        highscores = InsertHighscore(std::move(highscores), newEntryIndex, std::move(entry));
        SaveHighscores(services().files, highscores);
        enteringHighscore = false;
    }
}

bool Game::cursorBlinkOn() const { return getTime() % kBlinkPeriodMs < kBlinkOnMs; }

void Game::renderHighscoreTable(Screen& screen, double top) {
    if (!fontFace) return;
    const TextFace& face = *fontFace;
    const ColorScale white;
    const double c = face.advance("A");  // every character is this wide
    const double left = 0.5 * static_cast<double>(screen.width()) - 25 * c;

    screen.drawText(face, " #   NAME              LEVEL       SCORE", left, top, TextAlign::Start, 1, white);
    for (size_t i = 0; i < highscores.size(); i++) {
        const int64_t n = static_cast<int64_t>(i) + 1;
        const double y = top + 32 * static_cast<double>(n);
        const bool edited = enteringHighscore && static_cast<int64_t>(i) == newEntryIndex;
        const std::string name = edited ? runesToUtf8(newEntryName) : highscores[i].Name;
        const int64_t rowLevel = edited ? level + 1 : highscores[i].Level;
        const int64_t rowScore = edited ? score : highscores[i].Score;

        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%2" PRId64 ".  ", n);
        char levelText[32];
        std::snprintf(levelText, sizeof levelText, "%3" PRId64, rowLevel);
        // "%s%-16s  %3d     %s", the name padded by characters rather than bytes.
        const std::string line =
            std::string(prefix) + padRight(name, 16) + "  " + levelText + "     " + formatScore(rowScore);
        screen.drawText(face, line, left, y, TextAlign::Start, 1, white);

        if (edited && cursorBlinkOn()) {
            const double x = left + face.advance(prefix) + static_cast<double>(newEntryCursor) * c;
            screen.drawText(face, "^", x, y + 22, TextAlign::Start, 1, white);
        }
    }
}

}  // namespace shardfall
