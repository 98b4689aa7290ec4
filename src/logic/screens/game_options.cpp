// The options screen: the music and effects volumes, the sound, the window,
// the keys of the actions, "reset to defaults" and "back". Every change
// takes effect at once; the volumes and keys are saved when the screen is
// left (the sound and the window, as with M and F11, at once).
//
// The items stand in one column, or in two on screens too flat for one,
// under the title and over the keys that work here, above the backdrop
// where they find room there. What cannot fit is left out: first the keys'
// hints, then the title; on a screen too small even for the items, as many
// as fit show, around the one chosen.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/core/bits.h"
#include "logic/rules/game.h"
#include "logic/screens/screen_layout.h"

namespace shardfall {

namespace {

constexpr const char* kOptionsTitle = "options";
constexpr double kTitleScale = 2;
// Room, in screen units at scale 1 (grown with the texts where they grow):
constexpr double kTitleGap = 32;   // under the title
constexpr double kColumnGap = 64;  // between two columns
constexpr double kHintsGap = 24;   // above the note and the hints
constexpr size_t kNameChars = 19;  // an item's name is padded to this many characters

std::vector<KeyHint> optionKeyHints(bool bindingKey) {
    if (bindingKey) return {{"any key", "the new key"}, {"Esc", "keep the old one"}};
    return {{"↑/↓", "choose"}, {"←/→", "change"}, {"Enter", "change or set a key"}, {"Esc", "back"}};
}
std::vector<KeyHint> optionPadHints(bool bindingKey) {
    if (bindingKey) return {{"B", "keep the old key"}};
    return {{"stick/D-pad", "choose & change"}, {"A", "change"}, {"B", "back"}};
}

// The volume after Left or Right (step -1 or +1), or after Enter (step 0),
// which counts up, from full round to silence.
int nextVolume(int volume, int step) {
    if (step != 0) return std::clamp(volume + step, 0, kFullVolume);
    return volume == kFullVolume ? 0 : volume + 1;
}

// A volume as a bar and a number: "=======---  7".
std::string volumeText(int volume) {
    return std::string(static_cast<size_t>(volume), '=') + std::string(static_cast<size_t>(kFullVolume - volume), '-') +
           (volume < kFullVolume ? "   " : "  ") + std::to_string(volume);
}

// The title, the columns side by side and the hints, one under the other
// from `top` and centred on a screen `sw` wide; s is the texts' scale.
std::vector<TextBlock> stackOptions(std::optional<TextBlock> title, std::vector<TextBlock> columns,
                                    double columnsWidth, std::optional<TextBlock> hints, double top, double sw,
                                    double s) {
    double y = top;
    std::vector<TextBlock> placed;
    if (title) {
        title->move(0, y - title->box.top);
        y = title->box.bottom + kTitleGap * s;
        placed.push_back(*title);
    }
    double x = (sw - columnsWidth) / 2, bottom = y;
    for (TextBlock& column : columns) {
        column.move(x - column.box.left, y - column.box.top);
        x = column.box.right + kColumnGap * s;
        bottom = std::max(bottom, column.box.bottom);
        placed.push_back(column);
    }
    if (hints) {
        hints->move(0, bottom + kHintsGap * s - hints->box.top);
        placed.push_back(*hints);
    }
    return placed;
}

}  // namespace

// ------------------------------------------------------------------ keys ----

void Game::openOptions() {
    inOptions = true;
    optionsItem = 0;
    bindingKey = false;
    optionsNote.clear();
}

void Game::leaveOptions() {
    inOptions = false;
    bindingKey = false;
    optionsNote.clear();
    saveOptions();
}

void Game::saveOptions() {
    audio->saveVolumes();
    SaveKeyBindings(services_.files, bindings);
}

void Game::updateOptions() {
    if (bindingKey) {
        takeNewKey();
        return;
    }
    const Keyboard& keys = services_.keyboard;
    if (soundWentDown()) audio->toggleMuted();
    if (keys.wentDown(Key::Escape) || keys.wentDown(Key::Backspace)) {
        leaveOptions();
        return;
    }
    if (keys.wentDown(Key::Up)) optionsItem = (optionsItem + kOptionCount - 1) % kOptionCount;
    if (keys.wentDown(Key::Down)) optionsItem = (optionsItem + 1) % kOptionCount;
    int step = 0;
    if (keys.wentDown(Key::Left)) step -= 1;
    if (keys.wentDown(Key::Right)) step += 1;
    // Enter, or the controller's A (the keyboard's Space may be a key to bind).
    const bool enter = keys.wentDown(Key::Enter) || keys.padWentDown(Key::Space);
    if (step != 0 || enter) changeOption(step, enter);
}

void Game::takeNewKey() {
    const Keyboard& keys = services_.keyboard;
    const Action action = static_cast<Action>(optionsItem - kOptionFirstKey);
    if (keys.wentDown(Key::Escape) || keys.padWentDown(Key::Backspace)) {
        bindingKey = false;
        optionsNote.clear();
        return;
    }
    const KeyCode key = keys.firstKeyDown();
    if (key == kNoKey) return;
    const std::string name = keyLabel(bindings.names(), key);
    const auto holder = bindings.actionOf(key);
    switch (bindings.bind(action, key)) {
        case KeyBindings::Outcome::Refused:
            optionsNote = name.empty() ? std::string("that key has no name") : name + " is the game's own";
            return;  // still waiting
        case KeyBindings::Outcome::Swapped:
            optionsNote = std::string(actionInfo(*holder).label) + " now on " + bindings.label(*holder);
            break;
        case KeyBindings::Outcome::Bound: optionsNote.clear(); break;
    }
    bindingKey = false;
}

void Game::changeOption(int step, bool enter) {
    switch (optionsItem) {
        case kOptionMusic:
            if (const int v = nextVolume(audio->musicVolume(), step); v != audio->musicVolume())
                audio->setMusicVolume(v);
            break;
        case kOptionEffects:
            if (const int v = nextVolume(audio->effectsVolume(), step); v != audio->effectsVolume())
                audio->setEffectsVolume(v);
            break;
        case kOptionSound: audio->toggleMuted(); break;
        case kOptionWindow:
            if (services_.loop) services_.loop->toggleFullscreen();
            break;
        case kOptionReset:
            if (enter) resetOptions();
            break;
        case kOptionBack:
            if (enter) leaveOptions();
            break;
        default:  // an action's key
            if (!enter) break;
            bindingKey = true;
            optionsNote.clear();
            break;
    }
}

void Game::resetOptions() {
    bindings.reset();
    if (audio->isMuted()) audio->toggleMuted();
    if (audio->musicVolume() != kFullVolume) audio->setMusicVolume(kFullVolume);
    if (audio->effectsVolume() != kFullVolume) audio->setEffectsVolume(kFullVolume);
    optionsNote = "keys, volumes and sound as at first";
}

std::string Game::optionName(int64_t item) const {
    switch (item) {
        case kOptionMusic: return "music volume";
        case kOptionEffects: return "effects volume";
        case kOptionSound: return "sound";
        case kOptionWindow: return "window";
        case kOptionReset: return "reset to defaults";
        case kOptionBack: return "back";
        default: return actionInfo(static_cast<Action>(item - kOptionFirstKey)).label;
    }
}

std::string Game::optionValue(int64_t item) const {
    switch (item) {
        case kOptionMusic: return volumeText(audio ? audio->musicVolume() : kFullVolume);
        case kOptionEffects: return volumeText(audio ? audio->effectsVolume() : kFullVolume);
        case kOptionSound: return audio && audio->isMuted() ? "off" : "on";
        case kOptionWindow: return services_.loop && services_.loop->fullscreen() ? "full screen" : "a window";
        case kOptionReset:
        case kOptionBack: return "";
        default:
            if (bindingKey && item == optionsItem) return "press a key ...";
            return bindings.label(static_cast<Action>(item - kOptionFirstKey));
    }
}

// --------------------------------------------------------------- drawing ----

// What the screen shows, at the screen's legible scale.
struct Game::OptionsTexts {
    std::vector<RichLine> items;     // each item's name (padded) and value
    std::vector<RichLine> hints;     // the note of the last key change, then the keys
    std::vector<RichLine> padHints;  // the controller's buttons, while one is plugged in
    double scale = 1;
};

// One way to lay the screen out.
struct Game::OptionsPlan {
    int columns;
    bool title, hints;
    bool window;  // only as many items as fit, around the one chosen
};

void Game::drawOptionsScreen(Screen& screen) {
    // Tried in turn until one fits. Grouped by what they show; within a
    // group, each is tried first above the backdrop, then over it.
    static const std::vector<std::vector<OptionsPlan>> kPlanGroups = {
        {{1, true, true, false}, {2, true, true, false}},
        {{2, false, true, false}},
        {{1, false, false, false}, {2, false, false, false}},
        {{1, false, false, true}},
    };
    optionLines_.clear();
    const double backdrop = renderBackdrop(screen, introImage);
    if (!fontFace) return;
    const OptionsTexts texts = optionsTexts(screen);
    const double sh = static_cast<double>(screen.height());
    for (const auto& group : kPlanGroups) {
        for (const double bottomEdge : {std::min(sh, backdrop), sh}) {
            for (const OptionsPlan& plan : group) {
                int64_t first = 0;
                const std::vector<TextBlock> placed = layOutOptions(screen, texts, plan, bottomEdge, first);
                if (placed.empty()) continue;
                const double outline = outlineOffset(screen.pixelsPerUnit(), texts.scale);
                for (const TextBlock& block : placed) drawBlock(screen, *fontFace, block, outline);
                // The columns stand between the title and the hints, their
                // lines the items from `first` on. Each line reaches out
                // sideways to the screen's edge or half way to the next
                // column, and up and down half way to the next line.
                const double gap = (kHintPitch - kLineHeight) * texts.scale / 2;
                const size_t from = plan.title ? 1 : 0, to = placed.size() - (plan.hints ? 1 : 0);
                int64_t item = first;
                for (size_t b = from; b < to; b++) {
                    const double left = b == from ? 0 : (placed[b - 1].box.right + placed[b].box.left) / 2;
                    const double right = b + 1 == to ? static_cast<double>(screen.width())
                                                     : (placed[b].box.right + placed[b + 1].box.left) / 2;
                    for (const PlacedLine& line : placed[b].lines)
                        optionLines_.push_back(
                            {item++, left, line.y - gap, right, line.y + kLineHeight * texts.scale + gap});
                }
                return;
            }
        }
    }
}

std::optional<int64_t> Game::optionAt(double x, double y) const {
    if (!inOptions) return std::nullopt;
    for (const OptionLine& line : optionLines_)
        if (x >= line.left && x < line.right && y >= line.top && y < line.bottom) return line.item;
    return std::nullopt;
}

Game::OptionsTexts Game::optionsTexts(const Screen& screen) const {
    OptionsTexts texts;
    const double s = texts.scale = legibleScale(screen.pixelsPerUnit());
    for (int64_t i = 0; i < kOptionCount; i++) {
        const bool chosen = i == optionsItem;
        std::string name = (chosen ? "> " : "  ") + optionName(i);
        name.resize(std::max(name.size(), kNameChars), ' ');
        texts.items.push_back({{name, chosen}, {optionValue(i), chosen}});
    }
    // The hints flow in lines as wide as the screen has room for.
    const double sw = static_cast<double>(screen.width());
    const double c = fontFace->advance("M") * s;
    const size_t chars = c > 0 ? static_cast<size_t>(std::clamp(std::floor((sw - 2 * kScreenMargin) / c), 0.0,
                                                                static_cast<double>(kHintLineChars)))
                               : 0;
    if (!optionsNote.empty()) texts.hints.push_back({{optionsNote, false}});
    for (auto& line : flowHints(optionKeyHints(bindingKey), chars)) texts.hints.push_back(line);
    if (controllers > 0) texts.padHints = flowHints(optionPadHints(bindingKey), chars);
    return texts;
}

std::vector<TextBlock> Game::layOutOptions(const Screen& screen, const OptionsTexts& texts, const OptionsPlan& plan,
                                           double bottomEdge, int64_t& firstItem) const {
    const TextFace& face = *fontFace;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = texts.scale, room = bottomEdge - 2 * kScreenMargin;
    std::vector<TextBlock> columns = optionColumns(texts, plan, room, firstItem);
    if (columns.empty()) return {};
    double columnsWidth = 0;
    for (size_t col = 0; col < columns.size(); col++)
        columnsWidth += columns[col].box.right - columns[col].box.left + (col > 0 ? kColumnGap * s : 0);
    double height = columns.front().box.bottom - columns.front().box.top;
    std::optional<TextBlock> title, hints;
    if (plan.title) {
        title = stackLines(face, {{RichLine{{kOptionsTitle, false}}}}, s * kTitleScale, sw / 2, true, 0);
        height += title->box.bottom - title->box.top + kTitleGap * s;
    }
    if (plan.hints) {
        hints = stackLines(face, {texts.hints, texts.padHints}, s, sw / 2, true, 0);
        height += hints->box.bottom - hints->box.top + kHintsGap * s;
    }
    if (height > room || columnsWidth > sw - 2 * kScreenMargin) return {};

    const double top = std::max(kScreenMargin, (bottomEdge - height) / 2);
    std::vector<TextBlock> placed = stackOptions(std::move(title), std::move(columns), columnsWidth,
                                                 std::move(hints), top, sw, s);
    const bool onScreen =
        std::all_of(placed.begin(), placed.end(), [&](const TextBlock& b) { return b.fits(sw, sh, {}); });
    return onScreen ? placed : std::vector<TextBlock>{};
}

std::vector<TextBlock> Game::optionColumns(const OptionsTexts& texts, const OptionsPlan& plan, double room,
                                           int64_t& first) const {
    const double s = texts.scale;
    const double pitch = kHintPitch * s, lineHeight = kLineHeight * s;
    int64_t count = kOptionCount;
    first = 0;
    if (plan.window) {
        count = std::min<int64_t>(kOptionCount, truncatedToInt64(std::floor((room - lineHeight) / pitch)) + 1);
        if (count <= 0) return {};
        first = std::clamp<int64_t>(optionsItem - count / 2, 0, kOptionCount - count);
    }
    const int64_t perColumn = (count + plan.columns - 1) / plan.columns;
    std::vector<TextBlock> columns;
    for (int64_t col = 0; col < plan.columns; col++) {
        const auto from = texts.items.begin() + first + col * perColumn;
        const auto to = texts.items.begin() + first + std::min(count, (col + 1) * perColumn);
        if (from >= to) break;
        columns.push_back(stackLines(*fontFace, {std::vector<RichLine>(from, to)}, s, 0, false, 0));
    }
    return columns;
}

}  // namespace shardfall
