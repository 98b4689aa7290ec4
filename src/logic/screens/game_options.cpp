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

// A volume as a bar and a number: "=======---  7".
std::string volumeText(int volume) {
    return std::string(static_cast<size_t>(volume), '=') + std::string(static_cast<size_t>(kFullVolume - volume), '-') +
           (volume < kFullVolume ? "   " : "  ") + std::to_string(volume);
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
    const Keyboard& keys = services_.keyboard;
    if (bindingKey) {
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
                optionsNote = (name.empty() ? std::string("that key") : name) + " is the game's own";
                return;  // still waiting
            case KeyBindings::Outcome::Swapped:
                optionsNote = std::string(actionInfo(*holder).label) + " now on " + bindings.label(*holder);
                break;
            case KeyBindings::Outcome::Bound: optionsNote.clear(); break;
        }
        bindingKey = false;
        return;
    }

    if (actionWentDown(Action::Sound)) audio->toggleMuted();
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
    if (step == 0 && !enter) return;
    // Enter counts a volume up, from full round to silence.
    const auto nextVolume = [&](int volume) {
        if (step != 0) return std::clamp(volume + step, 0, kFullVolume);
        return volume == kFullVolume ? 0 : volume + 1;
    };
    switch (optionsItem) {
        case kOptionMusic:
            if (const int v = nextVolume(audio->musicVolume()); v != audio->musicVolume()) audio->setMusicVolume(v);
            break;
        case kOptionEffects:
            if (const int v = nextVolume(audio->effectsVolume()); v != audio->effectsVolume())
                audio->setEffectsVolume(v);
            break;
        case kOptionSound: audio->toggleMuted(); break;
        case kOptionWindow:
            if (services_.loop) services_.loop->toggleFullscreen();
            break;
        case kOptionReset:
            if (!enter) break;
            bindings.reset();
            if (audio->isMuted()) audio->toggleMuted();
            if (audio->musicVolume() != kFullVolume) audio->setMusicVolume(kFullVolume);
            if (audio->effectsVolume() != kFullVolume) audio->setEffectsVolume(kFullVolume);
            optionsNote = "keys, volumes and sound as at first";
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

namespace {

// One way to lay the screen out; tried in turn until one fits.
struct Plan {
    int columns;
    bool title, hints;
    bool window;  // only as many items as fit, around the one chosen
};
// Grouped by what they show; within a group, each is tried first above the
// backdrop, then over it.
const std::vector<std::vector<Plan>> kPlanGroups = {
    {{1, true, true, false}, {2, true, true, false}},
    {{2, false, true, false}},
    {{1, false, false, false}, {2, false, false, false}},
    {{1, false, false, true}},
};

}  // namespace

void Game::drawOptionsScreen(Screen& screen) {
    const double backdrop = renderBackdrop(screen, introImage);
    if (!fontFace) return;
    const TextFace& face = *fontFace;
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    const double s = legibleScale(screen.pixelsPerUnit());
    const double pitch = kHintPitch * s, lineHeight = kLineHeight * s;

    std::vector<RichLine> items;
    for (int64_t i = 0; i < kOptionCount; i++) {
        const bool chosen = i == optionsItem;
        std::string name = (chosen ? "> " : "  ") + optionName(i);
        name.resize(std::max(name.size(), kNameChars), ' ');
        items.push_back({{name, chosen}, {optionValue(i), chosen}});
    }
    const double c = face.advance("M") * s;
    const size_t chars = c > 0 ? static_cast<size_t>(std::clamp(std::floor((sw - 2 * kScreenMargin) / c), 0.0,
                                                                static_cast<double>(kHintLineChars)))
                               : 0;
    std::vector<RichLine> hints;
    if (!optionsNote.empty()) hints.push_back({{optionsNote, false}});
    for (auto& line : flowHints(optionKeyHints(bindingKey), chars)) hints.push_back(line);
    std::vector<RichLine> padHints;
    if (controllers > 0) padHints = flowHints(optionPadHints(bindingKey), chars);

    // Lays the screen out by `plan` with its texts above `bottomEdge`, and
    // draws it when everything fits.
    const auto placeOptions = [&](const Plan& plan, double bottomEdge) {
        const double room = bottomEdge - 2 * kScreenMargin;
        // The items of each column.
        int64_t first = 0, count = kOptionCount;
        if (plan.window) {
            count = std::min<int64_t>(kOptionCount, static_cast<int64_t>(std::floor((room - lineHeight) / pitch)) + 1);
            if (count <= 0) return false;
            first = std::clamp<int64_t>(optionsItem - count / 2, 0, kOptionCount - count);
        }
        const int64_t perColumn = (count + plan.columns - 1) / plan.columns;
        std::vector<TextBlock> columns;
        double columnsWidth = 0;
        for (int64_t col = 0; col < plan.columns; col++) {
            const auto from = items.begin() + first + col * perColumn;
            const auto to = items.begin() + first + std::min(count, (col + 1) * perColumn);
            if (from >= to) break;
            columns.push_back(stackLines(face, {std::vector<RichLine>(from, to)}, s, 0, false, 0));
            columnsWidth += columns.back().box.right - columns.back().box.left + (col > 0 ? kColumnGap * s : 0);
        }
        double height = columns.front().box.bottom - columns.front().box.top;
        TextBlock title, hintBlock;
        if (plan.title) {
            title = stackLines(face, {{RichLine{{kOptionsTitle, false}}}}, s * kTitleScale, sw / 2, true, 0);
            height += title.box.bottom - title.box.top + kTitleGap * s;
        }
        if (plan.hints) {
            hintBlock = stackLines(face, {hints, padHints}, s, sw / 2, true, 0);
            height += hintBlock.box.bottom - hintBlock.box.top + kHintsGap * s;
        }
        if (height > room || columnsWidth > sw - 2 * kScreenMargin) return false;

        double y = std::max(kScreenMargin, (bottomEdge - height) / 2);
        std::vector<TextBlock> placed;
        if (plan.title) {
            title.move(0, y - title.box.top);
            y = title.box.bottom + kTitleGap * s;
            placed.push_back(title);
        }
        double x = (sw - columnsWidth) / 2, bottom = y;
        for (TextBlock& column : columns) {
            column.move(x - column.box.left, y - column.box.top);
            x = column.box.right + kColumnGap * s;
            bottom = std::max(bottom, column.box.bottom);
            placed.push_back(column);
        }
        if (plan.hints) {
            hintBlock.move(0, bottom + kHintsGap * s - hintBlock.box.top);
            placed.push_back(hintBlock);
        }
        if (!std::all_of(placed.begin(), placed.end(), [&](const TextBlock& b) { return b.fits(sw, sh, {}); }))
            return false;
        const double outline = outlineOffset(screen.pixelsPerUnit(), s);
        for (const TextBlock& block : placed) drawBlock(screen, face, block, outline);
        return true;
    };
    for (const auto& group : kPlanGroups) {
        for (const double bottomEdge : {std::min(sh, backdrop), sh}) {
            for (const Plan& plan : group) {
                if (placeOptions(plan, bottomEdge)) return;
            }
        }
    }
}

}  // namespace shardfall
