// Watching a recorded game: chosen on the outro's table (the last game on
// the "Your score" line, or a row that has its replay) or handed in by the
// host, and played on a game of its own (ReplayRun), which reads no keys and
// stores nothing. Each tick plays the recorded ticks due (one, four when
// fast, none while paused); each frame shows the watched game as it stands,
// letterboxed to the shape it was recorded in, with a mark saying whose
// replay it is and how fast it goes. Space or Backspace end it, and so does
// its own end; then the screen it was started from shows again, as it was.
#include <algorithm>
#include <cmath>

#include "logic/replay/replay_run.h"
#include "logic/replay/replay_store.h"
#include "logic/rules/game.h"
#include "logic/rules/game_assets.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/fitted_screen.h"
#include "logic/screens/screen_layout.h"

namespace shardfall {

namespace {

constexpr const char* kLastGameName = "last game";  // the mark's name for an unnamed last game
constexpr const char* kNoName = "no name";          // and for a row stored without one
constexpr const char* kCannotPlay = "cannot be played: ";
// Why a replay handed in by the host waits for nothing: it is refused.
constexpr const char* kNotNow = "a game can be watched from the intro or the table only";
// The mark: in the picture's bottom left corner, this far in.
constexpr double kMarkInset = 16;

}  // namespace

// ----------------------------------------------------------- choosing ----

std::vector<int64_t> Game::watchChoices() const {
    std::vector<int64_t> choices;
    if (lastReplay_) choices.push_back(kLastGameChoice);
    for (size_t i = 0; i < rowReplays_.size() && i < highscores.size(); i++)
        if (!rowReplays_[i].empty()) choices.push_back(static_cast<int64_t>(i));
    return choices;
}

void Game::readRowReplays() {
    rowReplays_ = RowReplayFiles(services_.files, highscores);
    watchNote_.clear();
    const std::vector<int64_t> choices = watchChoices();
    marked_.reset();
    if (!choices.empty()) marked_ = choices.front();
}

void Game::updateTableChoice() {
    const Keyboard& keys = services_.keyboard;
    const std::vector<int64_t> choices = watchChoices();
    if (choices.empty()) {
        marked_.reset();
        return;
    }
    auto at = std::find(choices.begin(), choices.end(), marked_.value_or(choices.front()));
    if (at == choices.end()) at = choices.begin();
    if (keys.wentDown(Key::Up) && at != choices.begin()) --at;
    if (keys.wentDown(Key::Down) && at + 1 != choices.end()) ++at;
    marked_ = *at;
    if (!keys.wentDown(Key::Enter)) return;
    if (*at == kLastGameChoice) {
        const std::string& name = lastReplay_->header.name;
        startWatching(*lastReplay_, name.empty() ? kLastGameName : name);
    } else {
        const auto row = static_cast<size_t>(*at);
        const std::string& name = highscores[row].Name;
        startWatching(ReadReplay(services_.files, rowReplays_[row]), name.empty() ? kNoName : name);
    }
}

// ----------------------------------------------------------- watching ----

bool Game::watchReplay(const std::string& bytes, std::string whose) {
    if (watching_) return false;  // one at a time: the one watched goes on
    if (inGame || inOptions || (inOutro && enteringHighscore)) {
        // Nothing of the game under way changes; the host hears why.
        watchStatus_ = WatchStatus{};
        watchStatus_.state = WatchState::Refused;
        watchStatus_.whose = std::move(whose);
        watchStatus_.reason = kNotNow;
        return false;
    }
    return startWatching(DecodeReplay(bytes), std::move(whose));
}

std::string Game::chosenReplay() const {
    if (!inOutro || enteringHighscore || watching_ || !marked_) return "";
    if (*marked_ == kLastGameChoice) return lastReplay_ ? EncodeReplay(*lastReplay_) : "";
    const auto row = static_cast<size_t>(*marked_);
    if (row >= rowReplays_.size() || rowReplays_[row].empty()) return "";
    auto bytes = services_.files.read(rowReplays_[row], kMaxReplayBytes);
    return bytes ? *bytes : "";
}

bool Game::startWatching(Result<Replay> replay, std::string whose) {
    watchStatus_ = WatchStatus{};
    watchStatus_.whose = std::move(whose);
    watchNote_.clear();
    if (!replay) {
        stopWatching(replay.error().text);
        return false;
    }
    auto run = ReplayRun::Start(std::move(*replay), AssetsOf(*this), audio.get());
    if (!run) {
        stopWatching(run.error().text);
        return false;
    }
    watching_ = std::move(*run);
    Game& watched = watching_->game();
    // Its pause hint names the keys of this player, and the buttons.
    watched.bindings = bindings;
    watched.controllers = controllers;
    watchPaused_ = false;
    watchFast_ = false;
    watchStatus_.state = WatchState::Playing;
    watchStatus_.length = watching_->replay().header.ticks;
    noteWatchedProgress();
    matchWatchedSound();
    if (watching_->state() != ReplayRun::State::Playing) stopWatching("");  // a game of no ticks
    return true;
}

void Game::stopWatching(const std::string& reason) {
    noteWatchedProgress();
    watchStatus_.state = reason.empty() ? WatchState::Ended : WatchState::Refused;
    watchStatus_.reason = reason;
    if (!reason.empty()) watchNote_ = kCannotPlay + reason;
    watching_.reset();  // its sound players close with it
    watchPaused_ = false;
    watchFast_ = false;
    if (audio && !audio->isMuted()) audio->unmute();  // this game's music goes on where it stood
}

void Game::matchWatchedSound() {
    if (!watching_) return;
    Audio* watched = watching_->game().audio.get();
    const bool quiet = (audio && audio->isMuted()) || watchPaused_;
    if (watched && watched->isMuted() != quiet) {
        if (quiet) watched->mute();
        else watched->unmute();
    }
    if (!audio) return;
    for (const auto& music : {audio->IntroPlayer, audio->InGamePlayer})
        if (music) music->pause();
}

void Game::noteWatchedProgress() {
    if (!watching_) return;
    const Game& watched = watching_->game();
    watchStatus_.score = watched.score;
    watchStatus_.level = watched.level + 1;
    watchStatus_.ticks = watching_->ticksPlayed();
}

int64_t Game::watchSpeed() const {
    if (!watching_ || watchPaused_) return 0;
    return watchFast_ ? kWatchFastTicks : 1;
}

const Game& Game::watchedGame() const { return watching_->game(); }

void Game::updateWatching() {
    const Keyboard& keys = services_.keyboard;
    if (keys.wentDown(Key::Space) || keys.wentDown(Key::Backspace)) {
        stopWatching("");
        return;
    }
    if (actionWentDown(Action::Pause)) {
        watchPaused_ = !watchPaused_;
        matchWatchedSound();
    }
    if (keys.wentDown(Key::Right)) watchFast_ = true;
    if (keys.wentDown(Key::Left)) watchFast_ = false;
    ReplayRun::State state = watching_->state();
    for (int64_t i = 0; i < watchSpeed() && state == ReplayRun::State::Playing; i++) state = watching_->step();
    noteWatchedProgress();
    if (state == ReplayRun::State::Ended) stopWatching("");
    else if (state == ReplayRun::State::Diverged) stopWatching(watching_->reason());
}

// ------------------------------------------------------------ drawing ----

void Game::drawWatching(Screen& screen) {
    FittedScreen fitted(screen, watching_->screenWidth(), watching_->screenHeight());
    watching_->present(fitted);
    // The backdrop's tile has no transparent pixel: drawn black, it covers
    // whatever the frame drew beyond the recorded screen's edges.
    if (backgroundImage) fitted.coverOutside(*backgroundImage);
    renderWatchMark(screen, fitted.picture());
}

void Game::renderWatchMark(Screen& screen, const Box& picture) {
    if (!fontFace) return;
    const TextFace& face = *fontFace;
    const double s = legibleScale(screen.pixelsPerUnit());
    const std::string speed = watchPaused_ ? "paused" : (watchFast_ ? "4×" : "1×");
    const std::string whose = shownName(watchStatus_.whose, kHighscoreNameLength);
    // With its name where that fits in the picture, else without.
    for (const bool named : {true, false}) {
        const RichLine line = {{"REPLAY", true}, {"  " + (named ? whose + "  " : std::string()) + speed, false}};
        TextBlock mark = stackLines(face, {{line}}, s, picture.left + kMarkInset, false, 0);
        mark.move(0, picture.bottom - kMarkInset - mark.box.bottom);
        if (mark.box.right > picture.right - kMarkInset && named) continue;
        drawBlock(screen, face, mark, outlineOffset(screen.pixelsPerUnit(), s));
        return;
    }
}

}  // namespace shardfall
