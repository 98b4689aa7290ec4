// Entering a name on the outro screen and drawing the highscore table.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "logic/core/utf8.h"
#include "logic/replay/replay_store.h"
#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/screen_layout.h"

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

// Characters that would break a row: the C0 controls (NUL among them),
// DEL, the C1 controls and the line and paragraph separators.
bool breaksTheRow(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029;
}

// A stored name as its row shows it: at most `maxChars` characters, those
// that would break the row and bytes that are not UTF-8 as U+FFFD. Only the
// start of a long name is read.
std::string displayName(const std::string& name, size_t maxChars) {
    std::u32string shown;
    for (size_t i = 0; i < name.size() && shown.size() < maxChars;) {
        const char32_t ch = nextCodePoint(name, i);
        shown += breaksTheRow(ch) ? U'\uFFFD' : ch;
    }
    return runesToUtf8(shown);
}

// The first `maxChars` characters of well-formed UTF-8.
std::string firstCharacters(const std::string& utf8, size_t maxChars) {
    size_t i = 0;
    for (size_t n = 0; n < maxChars && i < utf8.size(); n++) nextCodePoint(utf8, i);
    return utf8.substr(0, i);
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
    if (keys.wentDown(Key::Enter)) storeNewEntry();
}

void Game::storeNewEntry() {
    std::u32string name = newEntryName;
    while (!name.empty() && name.back() == U' ') name.pop_back();  // blanks only, not tabs
    HighscoreEntry entry{runesToUtf8(name), level + 1, score};
    // Stored into the file as it is now, which another game in the same
    // folder may have changed: the table shown from here on is that one,
    // with the entry where it ranks there (the edited row is no longer
    // marked, wherever it went).
    const std::string stored = entry.Name;
    highscores = StoreHighscore(services().files, std::move(highscores), newEntryIndex, std::move(entry));
    enteringHighscore = false;
    keepReplayOfEntry(stored);
}

size_t Game::tableRowsShown() const {
    const size_t rows = highscores.size();
    return enteringHighscore && newEntryIndex == static_cast<int64_t>(rows) ? rows + 1 : rows;
}

bool Game::cursorBlinkOn() const { return getTime() % kBlinkPeriodMs < kBlinkOnMs; }

namespace {

// The caret's line box lies this far below its row's. The face's "^" has its
// ink from 4.8 to 11.3 below the top of its line box, so the caret's ink
// stands 1.5 units under the row's baseline (22.3), nearer its own letter
// than the next row's capitals (from 32 + 4.8) or even accents (from 32).
constexpr double kCaretDrop = 19;

// The table's left edge lies this many characters left of the screen's
// centre line.
constexpr double kTableHalfWidthChars = 25;

}  // namespace

void Game::renderHighscoreTable(Screen& screen, double top) {
    // Rows below the screen's bottom edge are not drawn: a long table costs
    // only the rows on screen.
    renderHighscoreTable(screen, top, std::numeric_limits<double>::quiet_NaN());
}

void Game::renderHighscoreTable(Screen& screen, double top, double rowsEnd) {
    if (!fontFace) return;
    const TextFace& face = *fontFace;
    const ColorScale white;
    const double c = face.advance("A");  // every character is this wide
    if (!(c > 0)) return;  // a face that lays out nothing
    const double screenWidth = static_cast<double>(screen.width());
    const double left = 0.5 * screenWidth - kTableHalfWidthChars * c;
    // A row shows no more characters than fit between its left edge and the
    // screen's right edge.
    const size_t fit = static_cast<size_t>(std::clamp(std::floor((screenWidth - left) / c), 0.0, 1e6));

    screen.drawText(face, " #   NAME              LEVEL       SCORE", left, top, TextAlign::Start, 1, white);
    const double bottom = static_cast<double>(screen.height());
    for (size_t i = 0; i < tableRowsShown(); i++) {
        const int64_t n = static_cast<int64_t>(i) + 1;
        const double y = top + kRowPitch * static_cast<double>(n);
        if (std::isnan(rowsEnd) ? !(y < bottom) : !(y + kLineHeight <= rowsEnd)) break;
        // (The row past the table's own, if any, is the one being entered.)
        const bool edited = enteringHighscore && static_cast<int64_t>(i) == newEntryIndex;
        // The row being entered stands out in the keys' warm colour.
        const ColorScale& color = edited ? kKeyColor : white;
        const std::string name = displayName(edited ? runesToUtf8(newEntryName) : highscores[i].Name, fit);
        const int64_t rowLevel = edited ? level + 1 : highscores[i].Level;
        const int64_t rowScore = edited ? score : highscores[i].Score;

        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%2" PRId64 ".  ", n);
        char levelText[32];
        std::snprintf(levelText, sizeof levelText, "%3" PRId64, rowLevel);
        // "%s%-16s  %3d     %s", the name padded by characters rather than bytes.
        const std::string line = std::string(prefix) + padRight(name, kHighscoreNameLength) + "  " + levelText +
                                 "     " + formatScore(rowScore);
        screen.drawText(face, firstCharacters(line, fit), left, y, TextAlign::Start, 1, color);

        if (edited && cursorBlinkOn()) {
            const double x = left + face.advance(prefix) + static_cast<double>(newEntryCursor) * c;
            screen.drawText(face, "^", x, y + kCaretDrop, TextAlign::Start, 1, color);
        }
    }
}

void Game::keepReplayOfEntry(const std::string& name) {
    if (!lastReplay_) return;
    // The game's replay takes the name its row has, and stays with the row
    // for as long as the row is in the table.
    lastReplay_->header.name = name;
    SaveLastReplay(services().files, *lastReplay_);
    KeepRowReplay(services().files, *lastReplay_, highscores);
}

}  // namespace shardfall
