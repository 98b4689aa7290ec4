// The intro and outro screens shown outside a game, over one backdrop, with
// the keys on the intro, and on the outro what to do with a new highscore or
// how to watch the games the table keeps.
//
// A few texts hang from the backdrop's top, which lies a fixed height above
// the screen's bottom edge. On screens up to 16:9 that leaves them clear of
// the logo and the table; on wider (shorter) screens the backdrop's top climbs
// into them, and there "Press space to start" with the credit line keeps its
// distance below the logo, and "Press space" below the table's ten rows.
// Texts added to a screen go where there is room for them; what finds none
// is left out rather than drawn over something.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/screen_layout.h"

namespace shardfall {

namespace {

// Shown one at a time on the intro screen, each for three seconds; the keys
// in them are the player's, in small letters ("press [m] to toggle sound").
constexpr size_t kCreditLineCount = 5;
using CreditLines = std::array<std::string, kCreditLineCount>;
CreditLines creditMessages(const KeyBindings& keys) {
    const auto small = [&](Action action) {
        std::string name = keys.label(action);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    return {
        "--- coded by Tobrin ---",
        "press [" + small(Action::Sound) + "] to toggle sound",
        "press [" + small(Action::Pause) + "] for pause",
        "credits to Atari 2600",
        "be nice!",
    };
}

constexpr int64_t kCreditMs = 3000;  // game ms per credit line

constexpr const char* kPressToStart = "Press space to start";
constexpr double kPressToStartScale = 2;
constexpr double kPressToStartAbove = 60;  // its line box's top above the backdrop's
constexpr const char* kPressSpace = "Press space";
constexpr double kPressSpaceAbove = 40;
constexpr double kScoreTop = 40;  // "Your score: ..."
constexpr double kScoreScale = 2;
constexpr double kTableTop = 140;
// The logo's top stands its height ÷ this above the screen's centre line:
// two thirds of its height.
constexpr double kLogoRiseDivisor = 1.5;

// Screens wider than 16:9: from the logo's box down to "Press space to
// start" (about what 16:9 shows), and from the ten rows down to "Press space".
constexpr double kBelowLogo = 32;
constexpr double kBelowTable = 16;
// The least room between a new text and anything else, and the room a block
// of hints keeps above the logo and below the table where there is more.
constexpr double kNearest = 12;
constexpr double kAboveLogo = 32;
constexpr double kUnderTable = 24;

// The keys, as the player has bound them, the touch controls and the
// controller's buttons, named on the intro screen.
std::vector<KeyHint> keyboardHints(const KeyBindings& keys) {
    return {
        {keys.label(Action::TurnLeft) + "/" + keys.label(Action::TurnRight), "turn"},
        {keys.label(Action::Thrust), "thrust"},
        {keys.label(Action::Fire), "fire"},
        {keys.label(Action::Pause), "pause"},
        {keys.label(Action::Sound), "sound"},
        {"O", "options"},
        {"F11", "full screen"},
        {"Esc", "quit"},
    };
}
// While the page's touch controls show, they take the keys' place.
const std::vector<KeyHint>& touchHints() {
    static const std::vector<KeyHint> hints = {
        {"tap", "to start"}, {"left thumb", "turn & thrust"}, {"right thumb", "fire"},
    };
    return hints;
}
const std::vector<KeyHint>& controllerHints() {
    static const std::vector<KeyHint> hints = {
        {"stick/D-pad", "turn & thrust"}, {"RT", "thrust"}, {"A", "fire"}, {"Start", "pause"}, {"Back", "sound"},
        {"Y", "options"},
    };
    return hints;
}

// The name entry's keys, and buttons.
constexpr const char* kEntryHeadline = "new highscore - sign the book!";
const std::vector<KeyHint>& entryKeyHints() {
    static const std::vector<KeyHint> hints = {
        {"↑/↓", "change a letter"}, {"←/→", "move"}, {"Enter", "store it"},
    };
    return hints;
}
const std::vector<KeyHint>& entryControllerHints() {
    static const std::vector<KeyHint> hints = {{"stick/D-pad", "the same"}, {"Start", "store it"}};
    return hints;
}

// The keys that choose a game on the table and watch it, and those of the
// watching, as the player has bound the pause; and the buttons.
const std::vector<KeyHint>& chooseKeyHints() {
    static const std::vector<KeyHint> hints = {{"↑/↓", "choose a game"}, {"Enter", "watch it"}};
    return hints;
}
std::vector<KeyHint> watchingKeyHints(const KeyBindings& keys) {
    return {{keys.label(Action::Pause), "pause"}, {"→/←", "4× or 1×"}, {"Space", "stop"}};
}
const std::vector<KeyHint>& watchControllerHints() {
    static const std::vector<KeyHint> hints = {
        {"stick/D-pad", "the same"}, {"Start", "watch, pause"}, {"A/B", "stop"}};
    return hints;
}
// A column of them left of the table holds at least this many characters a line.
constexpr size_t kLeastColumnChars = 16;

}  // namespace

// Where the intro's pictures and fixed texts lie, and the credit lines.
struct Game::IntroPlaces {
    CreditLines credits;
    bool hasLogo = false;
    Box logo;
    double pressY = 0, creditY = 0;  // line box tops
    bool pressShown = true, creditShown = true;
    Box press, credit;  // the credit: the widest of its lines
};

// Where the outro's texts and the table lie.
struct Game::OutroPlaces {
    std::string scoreText;  // "Your score: ..."
    bool scoreShown = false;
    Box score;
    bool tableShown = false;
    double rowsEnd = 0;      // rows are drawn whose line box ends here or above
    double tableBottom = 0;  // of the last row drawn (the header's, without rows)
    double pressY = 0;
    bool pressShown = false;
};

namespace {

Game::IntroPlaces introPlaces(const Screen& screen, const ImageRef& backdrop, const ImageRef& logo,
                              const TextFace* face, CreditLines credits) {
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double top = backdropTop(screen, backdrop);
    Game::IntroPlaces at;
    at.credits = std::move(credits);
    if (logo) {
        const double lw = static_cast<double>(logo->width()), lh = static_cast<double>(logo->height());
        const double logoTop = sh * 0.5 - lh / kLogoRiseDivisor;
        at.hasLogo = true;
        at.logo = {sw * 0.5 - lw * 0.5, logoTop, sw * 0.5 + lw * 0.5, logoTop + lh};
    }
    at.pressY = top - kPressToStartAbove;
    at.creditY = top;
    const bool wide = widerThan16by9(screen.width(), screen.height());
    if (wide && at.hasLogo && at.pressY < at.logo.bottom + kBelowLogo) {
        at.pressY = at.logo.bottom + kBelowLogo;
        at.creditY = at.pressY + kPressToStartAbove;
    }
    if (!face) return at;
    at.press = textBox(*face, kPressToStart, sw * 0.5, at.pressY, TextAlign::Center, kPressToStartScale);
    for (const std::string& line : at.credits) {
        const Box b = textBox(*face, line, sw * 0.5, at.creditY, TextAlign::Center, 1);
        if (b.right - b.left > at.credit.right - at.credit.left) at.credit = b;
    }
    if (wide) {
        // Whatever cannot lie whole on the screen clear of the logo is left out.
        std::vector<Box> taken;
        if (at.hasLogo) taken.push_back(at.logo);
        at.pressShown = fitsBetween(at.press, sw, sh, taken);
        if (at.pressShown) taken.push_back(at.press);
        at.creditShown = fitsBetween(at.credit, sw, sh, taken);
    }
    return at;
}

// How many characters a line of hints may hold at `scale` on this screen.
size_t hintChars(const Screen& screen, const TextFace& face, double scale) {
    const double c = face.advance("M") * scale;
    if (!(c > 0)) return 0;
    const double room = std::floor((static_cast<double>(screen.width()) - 2 * kScreenMargin) / c);
    return static_cast<size_t>(std::clamp(room, 0.0, static_cast<double>(kHintLineChars)));
}

// Without a face the outro has no texts, and nothing of it is shown.
Game::OutroPlaces outroPlaces(const Game& game, const Screen& screen, const TextFace* text) {
    Game::OutroPlaces at;
    if (!text) return at;
    const TextFace& face = *text;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    at.scoreText = "Your score: " + formatScore(game.score);
    at.score = textBox(face, at.scoreText, sw * 0.5, kScoreTop, TextAlign::Center, kScoreScale);
    at.scoreShown = at.score.inside(sw, sh);
    at.tableShown = kTableTop + kLineHeight <= sh;

    const double tenRowsEnd = kTableTop + kRowPitch * static_cast<double>(kHighscoreRows) + kLineHeight;
    at.pressY = backdropTop(screen, game.introImage) - kPressSpaceAbove;
    if (widerThan16by9(screen.width(), screen.height())) at.pressY = std::max(at.pressY, tenRowsEnd + kBelowTable);
    at.pressShown = !game.enteringHighscore &&
                    textOnScreen(screen, face, kPressSpace, sw * 0.5, at.pressY, TextAlign::Center, 1);
    // The ten rows a table keeps are drawn as far as the screen reaches;
    // rows beyond them (a table file made longer by hand) only above "Press
    // space", and not at all while a name is entered.
    at.rowsEnd = sh;
    if (game.enteringHighscore) at.rowsEnd = std::min(sh, tenRowsEnd);
    if (at.pressShown) at.rowsEnd = std::min(sh, std::max(tenRowsEnd, at.pressY - kNearest));

    double rows = 0;
    for (size_t i = 0; i < game.tableRowsShown(); i++) {
        if (!(kTableTop + kRowPitch * static_cast<double>(i + 1) + kLineHeight <= at.rowsEnd)) break;
        rows = static_cast<double>(i + 1);
    }
    at.tableBottom = kTableTop + kRowPitch * rows + kLineHeight;
    return at;
}

// A stretch of the screen that lines of text may take, from top to bottom
// (screen units).
struct Room {
    double top, bottom;
};

// The lines of `groups`, centred, one under the other into the rooms in
// their order: a line that does not fit above a room's bottom goes to the
// top of the next room, and one that meets what is `taken` is left out.
void drawLinesInRooms(Screen& screen, const TextFace& face, const std::vector<std::vector<RichLine>>& groups,
                      const std::vector<Room>& rooms, double scale, double outline, const std::vector<Box>& taken) {
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    size_t room = 0;
    double y = rooms.empty() ? 0 : rooms[0].top;
    for (const auto& group : groups) {
        for (const RichLine& line : group) {
            while (room < rooms.size() && y + kLineHeight * scale > rooms[room].bottom) {
                if (++room < rooms.size()) y = rooms[room].top;
            }
            if (room == rooms.size()) return;
            const TextBlock one = stackLines(face, {{line}}, scale, sw * 0.5, true, y);
            if (one.fits(sw, sh, taken)) {
                drawBlock(screen, face, one, outline);
                y += kHintPitch * scale;
            }
        }
    }
}

}  // namespace

void Game::drawIntroScreen(Screen& screen) {
    const IntroPlaces at = introPlaces(screen, introImage, logoImage, fontFace.get(), creditMessages(bindings));
    renderIntro(screen, at);
    renderControls(screen, at);
}

void Game::drawOutroScreen(Screen& screen) {
    const OutroPlaces at = outroPlaces(*this, screen, fontFace.get());
    renderOutro(screen, at);
    renderEntryPrompt(screen, at);
    renderWatchLegend(screen, at);
}

void Game::renderIntro(Screen& screen, const IntroPlaces& at) {
    const double screenWidth = static_cast<double>(screen.width());
    renderBackdrop(screen, introImage);

    if (logoImage) {
        Affine t;
        t.translate(at.logo.left, at.logo.top);
        screen.drawImage(*logoImage, t);
    }
    if (!fontFace) return;
    if (at.pressShown)
        screen.drawText(*fontFace, kPressToStart, screenWidth * 0.5, at.pressY, TextAlign::Center,
                        kPressToStartScale, ColorScale{});

    constexpr auto count = static_cast<int64_t>(kCreditLineCount);
    int64_t creditIndex = (getTime() / kCreditMs) % count;
    if (creditIndex < 0) creditIndex += count;
    if (at.creditShown)
        screen.drawText(*fontFace, at.credits[static_cast<size_t>(creditIndex)], screenWidth * 0.5,
                        at.creditY, TextAlign::Center, 1, ColorScale{});
}

void Game::renderControls(Screen& screen, const IntroPlaces& at) {
    if (!fontFace) return;
    const TextFace& face = *fontFace;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    const size_t chars = hintChars(screen, face, s);
    if (chars == 0) return;
    std::vector<Box> taken;
    if (at.hasLogo) taken.push_back(at.logo);
    if (at.pressShown) taken.push_back(at.press);
    if (at.creditShown) taken.push_back(at.credit);
    const double outline = outlineOffset(screen.pixelsPerUnit(), s);

    // With a controller, the keys (or the touch controls, while they show)
    // and its buttons, else (or where both find no room) the keys alone. In
    // the order tried: a block above the logo, a column on either side of
    // the logo, a block under the credit line.
    const std::vector<KeyHint> keys = touchControls ? touchHints() : keyboardHints(bindings);
    for (const bool withPad : {true, false}) {
        if (withPad && controllers == 0) continue;
        const std::vector<std::vector<RichLine>> groups = {
            flowHints(keys, chars),
            withPad ? flowHints(controllerHints(), chars) : std::vector<RichLine>{},
        };

        TextBlock block = stackLines(face, groups, s, sw * 0.5, true, 0);
        const double height = block.box.bottom - block.box.top;
        const double ceiling = at.hasLogo ? at.logo.top : (at.pressShown ? at.press.top : sh);
        const double above = std::max(kScreenMargin, ceiling - kAboveLogo - height);
        block.move(0, above);
        if (block.box.bottom <= ceiling - kNearest && block.fits(sw, sh, taken)) {
            drawBlock(screen, face, block, outline);
            return;
        }

        if (at.hasLogo) {
            // The keys left of the logo, the buttons right of it, each
            // centred in its side's room and on the logo's middle.
            TextBlock left = stackLines(face, {columnHints(keys)}, s, 0, false, 0);
            TextBlock right;
            if (withPad) right = stackLines(face, {columnHints(controllerHints())}, s, 0, false, 0);
            const double middle = (at.logo.top + at.logo.bottom) / 2;
            const auto centreIn = [&](TextBlock& b, double from, double to) {
                b.move(from + (to - from - (b.box.right - b.box.left)) / 2 - b.box.left,
                       middle - (b.box.bottom - b.box.top) / 2 - b.box.top);
            };
            centreIn(left, kScreenMargin, at.logo.left - kNearest);
            if (withPad) centreIn(right, at.logo.right + kNearest, sw - kScreenMargin);
            if (left.fits(sw, sh, taken) && (!withPad || right.fits(sw, sh, taken))) {
                drawBlock(screen, face, left, outline);
                if (withPad) drawBlock(screen, face, right, outline);
                return;
            }
        }

        double floor = at.hasLogo ? at.logo.bottom : 0;
        if (at.pressShown) floor = std::max(floor, at.press.bottom);
        if (at.creditShown) floor = std::max(floor, at.credit.bottom);
        block.move(0, floor + kAboveLogo - block.box.top);
        if (block.fits(sw, sh, taken)) {
            drawBlock(screen, face, block, outline);
            return;
        }
    }
}

void Game::renderOutro(Screen& screen, const OutroPlaces& at) {
    const double screenWidth = static_cast<double>(screen.width());
    renderBackdrop(screen, introImage);
    if (!fontFace) return;
    if (at.scoreShown) {
        // The last game, marked to be watched, stands out as a marked row does.
        const bool marked = !enteringHighscore && marked_ == kLastGameChoice;
        const ColorScale color = marked ? kKeyColor : ColorScale{};
        screen.drawText(*fontFace, at.scoreText, screenWidth * 0.5, kScoreTop, TextAlign::Center, kScoreScale,
                        color);
        if (marked)
            screen.drawText(*fontFace, kWatchMarker,
                            at.score.left - kWatchMarkerChars * fontFace->advance("A") * kScoreScale, kScoreTop,
                            TextAlign::Start, kScoreScale, color);
    }
    if (at.tableShown) renderHighscoreTable(screen, kTableTop, at.rowsEnd);
    if (at.pressShown)
        screen.drawText(*fontFace, kPressSpace, screenWidth * 0.5, at.pressY, TextAlign::Center, 1, ColorScale{});
}

void Game::renderEntryPrompt(Screen& screen, const OutroPlaces& at) {
    if (!enteringHighscore || !fontFace) return;
    const TextFace& face = *fontFace;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    const size_t chars = hintChars(screen, face, s);
    if (chars == 0) return;
    std::vector<Box> taken;
    if (at.scoreShown) taken.push_back(at.score);
    if (at.tableShown) taken.push_back({0, kTableTop, sw, at.tableBottom});
    const double outline = outlineOffset(screen.pixelsPerUnit(), s);

    const std::vector<std::vector<RichLine>> groups = {
        {RichLine{{kEntryHeadline, true}}},
        flowHints(entryKeyHints(), chars),
        controllers > 0 ? flowHints(entryControllerHints(), chars) : std::vector<RichLine>{},
    };
    // All of it under the table where there is room ...
    const double under = at.tableShown ? at.tableBottom : (at.scoreShown ? at.score.bottom : 0);
    TextBlock block = stackLines(face, groups, s, sw * 0.5, true, under + kUnderTable);
    if (block.fits(sw, sh, taken)) {
        drawBlock(screen, face, block, outline);
        return;
    }
    // ... else line by line, in their order: into the room between the score
    // and the table's header, then under the table. A line that finds no
    // room is left out.
    std::vector<Room> rooms;
    if (at.tableShown) rooms.push_back({(at.scoreShown ? at.score.bottom : 0) + kNearest, kTableTop - kNearest});
    rooms.push_back({under + kNearest, sh - kScreenMargin});
    drawLinesInRooms(screen, face, groups, rooms, s, outline, taken);
}

// Where the table leaves room for them, in the order tried: all of it under
// the table (above "Press space"), under "Press space", a column left of the
// table, or line by line between the score and the table's header, under
// the table and under "Press space". What finds no room is left out.
void Game::renderWatchLegend(Screen& screen, const OutroPlaces& at) {
    if (enteringHighscore || !fontFace) return;
    const bool choosing = !watchChoices().empty();
    if (!choosing && watchNote_.empty()) return;
    const TextFace& face = *fontFace;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    const size_t chars = hintChars(screen, face, s);
    const double c = face.advance("A");
    if (chars == 0 || !(c > 0)) return;
    const double outline = outlineOffset(screen.pixelsPerUnit(), s);

    // The table from its markers on, the score, "Press space".
    const double tableLeft = 0.5 * sw - kTableHalfWidthChars * c - kWatchMarkerChars * c;
    std::vector<Box> taken;
    if (at.scoreShown) taken.push_back(at.score);
    if (at.tableShown) taken.push_back({tableLeft, kTableTop, sw, at.tableBottom});
    Box press{0, sh, 0, sh};
    if (at.pressShown) {
        press = textBox(face, kPressSpace, sw * 0.5, at.pressY, TextAlign::Center, 1);
        taken.push_back(press);
    }
    const auto groups = [&](size_t lineChars) {
        std::vector<std::vector<RichLine>> g;
        if (choosing) {
            g.push_back(flowHints(chooseKeyHints(), lineChars));
            g.push_back(flowHints(watchingKeyHints(bindings), lineChars));
            if (controllers > 0) g.push_back(flowHints(watchControllerHints(), lineChars));
        }
        if (!watchNote_.empty()) g.push_back(flowWords(watchNote_, lineChars));
        return g;
    };

    const double under = at.tableShown ? at.tableBottom : (at.scoreShown ? at.score.bottom : 0);
    TextBlock block = stackLines(face, groups(chars), s, sw * 0.5, true, under + kUnderTable);
    if (block.fits(sw, sh, taken) && block.box.bottom <= press.top - kNearest) {
        drawBlock(screen, face, block, outline);
        return;
    }
    if (at.pressShown) {
        block.move(0, press.bottom + kUnderTable - block.box.top);
        if (block.fits(sw, sh, taken)) {
            drawBlock(screen, face, block, outline);
            return;
        }
    }
    if (at.tableShown) {
        const double room = tableLeft - kNearest - kScreenMargin;
        const auto columnChars = static_cast<size_t>(std::clamp(std::floor(room / (face.advance("M") * s)), 0.0,
                                                                static_cast<double>(chars)));
        if (columnChars >= kLeastColumnChars) {
            TextBlock column = stackLines(face, groups(columnChars), s, 0, false, kTableTop);
            column.move(kScreenMargin + (room - (column.box.right - column.box.left)) / 2, 0);
            if (column.fits(sw, sh, taken)) {
                drawBlock(screen, face, column, outline);
                return;
            }
        }
    }
    std::vector<Room> rooms;
    if (at.tableShown) rooms.push_back({(at.scoreShown ? at.score.bottom : 0) + kNearest, kTableTop - kNearest});
    rooms.push_back({under + kNearest, std::min(press.top, sh) - kNearest});
    if (at.pressShown) rooms.push_back({press.bottom + kNearest, sh - kScreenMargin});
    drawLinesInRooms(screen, face, groups(chars), rooms, s, outline, taken);
}

}  // namespace shardfall
