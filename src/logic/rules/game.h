// The one game record: everything the running game owns, the state machine,
// the game clock, the in-game tick, the frame and the screens.
//
// Game ms: milliseconds of the game clock (the wall clock less all paused
// time). World units, screen units and angles as described in sprite.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/audio/audio.h"
#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "logic/replay/recorder.h"
#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "logic/rules/controls.h"
#include "logic/rules/level.h"
#include "logic/stored/highscore.h"
#include "logic/world/collider.h"
#include "logic/world/sprite.h"

namespace shardfall {

struct Box;        // logic/screens/screen_layout.h
struct TextBlock;  // logic/screens/screen_layout.h

// The outside services the game reads while it runs.
struct GameServices {
    Clock& clock;
    Keyboard& keyboard;
    Random& random;
    Files& files;
    GameLoop* loop = nullptr;  // switches the window for the options screen; none: nothing to switch
};

// Logical screen size for a window of the given size: always 1920 units wide,
// the height keeping the window's aspect ratio.
void LayoutSize(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height);

class Game : public LoopClient {
public:
    explicit Game(GameServices services) : bindings(services.keyboard.names()), services_(services) {}

    // ---- loop operations
    bool Update() override;
    void Draw(Screen& screen) override;
    void Layout(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height) override {
        LayoutSize(outsideWidth, outsideHeight, width, height);
    }
    // A game in play pauses, as with P; nothing else changes.
    void FocusLost() override;
    // While any are plugged in, the screens name the controller's buttons too.
    void ControllersChanged(size_t connected) override {
        controllers = connected;
        if (watching_) watching_->game().controllers = connected;  // its pause hint names them too
    }
    // Closed other than through Escape: the options as they stand are
    // saved, and a name being entered is stored as typed so far, as Enter
    // stores it. The game goes on as it was but for the entry, which is
    // made (so that it is never made twice).
    void Closing() override;
    // While they show, the intro's legend names the touch controls.
    void TouchControlsChanged(bool shown) override { touchControls = shown; }

    // ---- the player's keys: an action is held or pressed by its key on
    // the keyboard or by its button on a controller
    bool actionHeld(Action action) const;
    bool actionWentDown(Action action) const;
    // What the keys give for a tick of play: the flight actions held and
    // the pause pressed.
    PlayInput liveInput() const;
    // The game's keys that the screen shown now takes for its own (a
    // menu's, the name entry's, the intro's start): there such a key does
    // only that, whatever action it is the key of as well.
    std::vector<Key> screenKeys() const;
    // Whether the keyboard key `key` gives one of them.
    bool screenOwns(KeyCode key) const;
    // The sound action went down, by its key where the screen leaves that
    // key free, or by its button.
    bool soundWentDown() const;

    // ---- the options screen (game_options.cpp), reached from the intro
    void openOptions();
    // Saves the volumes and the keys, and goes back to the intro.
    void leaveOptions();
    // Saves the volumes and the keys as they stand.
    void saveOptions();
    void updateOptions();
    void drawOptionsScreen(Screen& screen);
    // The items of the options screen, in their order: the two volumes,
    // the sound, the window, one for each action's key, "reset to
    // defaults" and "back".
    static constexpr int64_t kOptionMusic = 0, kOptionEffects = 1, kOptionSound = 2, kOptionWindow = 3,
                             kOptionFirstKey = 4, kOptionReset = kOptionFirstKey + kActionCount,
                             kOptionBack = kOptionReset + 1, kOptionCount = kOptionBack + 1;
    // One item's line: its name and its value.
    std::string optionName(int64_t item) const;
    std::string optionValue(int64_t item) const;
    // The item whose line the last options screen drawn shows at (x, y),
    // screen units (the room between two lines, and between two columns,
    // split between them; a column's lines reach out to the screen's edge);
    // none above or below every line.
    std::optional<int64_t> optionAt(double x, double y) const;

    // ---- clock and flight state
    // The game clock in game ms: the wall clock less all paused time. The
    // wall clock is read once a tick, when the tick begins, and that reading
    // holds through the tick; between ticks (a frame) it is read afresh.
    int64_t getTime() const;
    // The wall clock as the game reads it now (ms since the epoch).
    int64_t wallClock() const { return tickClock_ ? *tickClock_ : services_.clock.nowMs(); }
    bool running() const { return explosion.scale == 0; }

    // ---- level flow
    void StartLevel(int64_t index);
    void LevelCompleted() { StartLevel(level + 1); }
    void gameOver();

    // ---- a new game, and its ticks
    // Space on the intro: the in-game music, score 0, three lives, a fresh
    // level list, the first level; the game's draws start from `seed`.
    void startGame(uint64_t seed);
    // A tick of a game, paused or not, with what the player does in it: the
    // pause first, then the in-game tick unless paused. Everything a game
    // does goes through here, so a recorded game plays again through it.
    void playTick(const PlayInput& input);
    // The in-game tick (one tick while a game runs and is not paused), made
    // of the private steps below, run in their order; without input, with
    // the keys as they are.
    void tick(const PlayInput& input);
    void tick() { tick(liveInput()); }
    // The window lost the focus at `wallMs`: a game in play pauses.
    void focusLostAt(int64_t wallMs);
    // A tick played again from its record: its clock, its input.
    void replayTick(const TickRecord& record);
    // A checksum of everything a game's rules keep (not what only the
    // screen shows): two runs of a game agree on it tick for tick.
    uint32_t stateChecksum() const;
    // The game being recorded now, and the last one that ended (empty
    // before the first game over).
    const Recorder& recorder() const { return recorder_; }
    const std::optional<Replay>& lastReplay() const { return lastReplay_; }

    // ---- spawning
    // "New object from outer space": a start point (px, py) in world units,
    // one half extent of the object's picture beyond a random edge of the
    // field, and a unit heading (vx, vy) towards the ship turned by up to
    // `maxVelocityAngle` either way. That angle is in DEGREES, the only angle
    // of the game not in radians (it comes from the level table).
    void getNewObjectFroumOutterSpaceParameters(double imageHalfWidth, double imageHalfHeight,
                                                double maxVelocityAngle, double& px, double& py,
                                                double& vx, double& vy);
    void addRock();
    void addExtra(ExtraType extraType);
    void addBullet();

    // ---- splitting, wrap-around and culling
    void splitRock(const RockPtr& rock);
    void removeRock(const Rock* rock);
    // Wrap-around: moves rocks that drift out of the field to its far side.
    void beamRocks();
    void removeOldExtras();
    void removeOldBullets();

    // ---- name entry and table view
    void updateHighscoreEntry();
    // The name as typed so far, trailing blanks removed, stored at its rank;
    // the entry ends.
    void storeNewEntry();
    bool cursorBlinkOn() const;
    // The header at `top`, then the rows kRowPitch apart: those whose top
    // lies above the screen's bottom edge, or, given `rowsEnd`, those whose
    // line box ends there or above.
    void renderHighscoreTable(Screen& screen, double top);
    void renderHighscoreTable(Screen& screen, double top, double rowsEnd);
    // The rows the table view holds: the table's, and one more while a name
    // is entered that goes in below them all.
    size_t tableRowsShown() const;

    // ---- the in-game frame and its overlays
    // Where a frame's HUD and pause text stand (overlay_places.h), worked
    // out once a frame and handed to each pass that draws them.
    struct HudPlaces;
    struct PausePlace;
    void drawInGame(Screen& screen);
    void renderBackground(Screen& screen);
    // The engine flames behind the ship, while the last tick thrust.
    void renderFlame(Screen& screen);
    void renderShield(Screen& screen);
    // The HUD, the level intro and the pause, in their order.
    void renderOverlays(Screen& screen);
    // The HUD (lives, score, point icons) grows from its corners by this
    // factor on screens smaller than 1280 × 720 (1 there and above).
    double hudScale(const Screen& screen) const;
    // Where the HUD's icons and the score stand on this screen.
    HudPlaces hudPlaces(const Screen& screen) const;
    // Black behind the HUD, drawn before it, so that it reads over anything.
    void renderHudOutline(Screen& screen, const HudPlaces& at);
    void renderLives(Screen& screen, const HudPlaces& at);
    void renderScore(Screen& screen, const HudPlaces& at);
    PausePlace pausePlace(const Screen& screen) const;
    void renderLevelIntro(Screen& screen, const PausePlace& pause);
    // How to go on, under "tea break!"; it does not blink.
    void renderPauseHint(Screen& screen, const PausePlace& at);
    void renderPause(Screen& screen, const PausePlace& at);

    // ---- intro and outro screens
    // Where the pictures and fixed texts of each stand (game_screens.cpp),
    // worked out once a frame for the screen and for the hints beside it.
    struct IntroPlaces;
    struct OutroPlaces;
    void drawIntroScreen(Screen& screen);
    void drawOutroScreen(Screen& screen);
    void renderIntro(Screen& screen, const IntroPlaces& at);
    // The keys, or the touch controls while they show (and, while one is
    // plugged in, the controller's buttons), beside the intro's logo and
    // texts.
    void renderControls(Screen& screen, const IntroPlaces& at);
    void renderOutro(Screen& screen, const OutroPlaces& at);
    // What to do with a new highscore, beside the table, while it is entered.
    void renderEntryPrompt(Screen& screen, const OutroPlaces& at);
    // How to watch the games the table holds, and why one could not be
    // played, beside the table once no name is being entered.
    void renderWatchLegend(Screen& screen, const OutroPlaces& at);

    // ---- watching a recorded game (game_watch.cpp): from the outro's table,
    // or a replay handed in by the host. The watched game runs on a game of
    // its own, which stores nothing; this game's state stays as it was, and
    // its screen shows again when the watching ends.
    enum class WatchState { None, Playing, Ended, Refused };
    // How the last replay watched fares (for the host).
    struct WatchStatus {
        WatchState state = WatchState::None;
        std::string whose;   // as the mark names it
        int64_t score = 0;   // the watched game's score so far; once it ended, its last
        int64_t level = 0;   // the level it is in, from 1
        int64_t ticks = 0;   // recorded ticks played so far...
        int64_t length = 0;  // ...of this many
        std::string reason;  // Refused: why it cannot be played (from the start, or from where it diverged)
    };
    // Watches the replay file `bytes`, `whose` game. Only on the intro or the
    // outro's table (no game, options or name entry, nothing watched yet):
    // elsewhere it returns false and changes nothing. False as well, with
    // the reason in watchStatus(), when the replay cannot be played.
    bool watchReplay(const std::string& bytes, std::string whose);
    // The file of the game marked on the outro's table (the last game, or a
    // row's), to be handed on (the page's link); "" when no table with a
    // game to watch shows.
    std::string chosenReplay() const;
    // Whether one is marked (without reading it).
    bool hasChosenReplay() const { return inOutro && !enteringHighscore && !watching_ && marked_.has_value(); }
    const WatchStatus& watchStatus() const { return watchStatus_; }
    bool watching() const { return watching_ != nullptr; }
    // Recorded ticks played in each tick while watching: 1, kWatchFastTicks
    // after Right, none while paused.
    static constexpr int64_t kWatchFastTicks = 4;
    int64_t watchSpeed() const;
    // The game being watched (only while watching()).
    const Game& watchedGame() const;
    // What the outro's table offers to watch, from the top: the last game
    // (kLastGameChoice, on the "Your score" line, while this run played
    // one) and the rows of the table that have their replay (their index).
    static constexpr int64_t kLastGameChoice = -1;
    std::vector<int64_t> watchChoices() const;
    // The one the marker stands on, when there is any.
    std::optional<int64_t> markedChoice() const { return marked_; }
    // Reads which rows have their replay kept (when the table shows after a
    // game, and once a new entry is stored); the marker goes to the last
    // game, else to the first row that has one.
    void readRowReplays();
    // Why the replay last chosen could not be played, as the table shows it
    // ("" when it could).
    const std::string& watchNote() const { return watchNote_; }

    Level& currentLevel() { return *levels[static_cast<size_t>(level)]; }
    GameServices& services() { return services_; }

    // ---- the record
    bool inGame = false;
    ImageRef rockImage;
    ImageRef bulletImage;
    ImageRef backgroundImage;
    ImageRef extraImageInner;
    ImageRef extraImageOutter;  // the outer ring ("outter" is the name the files use)
    ImageRef extraImageShield;
    ImageRef extraImagePoint;
    ImageRef extraImageZoom;
    ImageRef extraImageLife;
    ImageRef extraImageBullet;
    ImageRef levelImage;
    ImageRef introImage;
    ImageRef logoImage;
    ImageRef flameImage;  // the engine flames, drawn behind the ship while it thrusts
    std::vector<ImageRef> numberImages;  // "0" to "9", index = digit
    Sprite ship;  // at the world origin for ever; nose along (−cos, −sin) of angle
    bool thrusting = false;  // the last tick's keys held Up while the ship flew
    int64_t thrustTicks = 0;  // ticks of thrust so far; the flames flicker by it
    Sprite explosion;  // screen position; scale 0 = no explosion under way
    std::vector<RockPtr> rocks;  // oldest first
    std::vector<BulletPtr> bullets;
    std::vector<ExtraPtr> extras;
    double scale = 0;  // view scale: screen units per world unit
    double targetScale = 0;
    double velocityX = 0;  // world scroll, world units per tick
    double velocityY = 0;
    int64_t lastRockProducedTime = 0;  // game ms
    int64_t lastBulletFiredTime = 0;  // game ms
    double playfieldHalfWidth = 0;  // world units
    double playfieldHalfHeight = 0;
    std::unique_ptr<Collider> collider = std::make_unique<Collider>();
    std::shared_ptr<TextFace> fontFace;
    int64_t score = 0;
    std::unique_ptr<Audio> audio;
    int64_t backgroundPosX = 0;  // screen units
    int64_t backgroundPosY = 0;
    std::vector<LevelPtr> levels;
    int64_t level = 0;  // index into levels
    int64_t lives = 0;
    int64_t rockShotCounter = 0;
    int64_t rocksProduced = 0;
    bool inOutro = false;
    int64_t levelIntro = 0;  // ticks left
    int64_t levelStartTime = 0;  // game seconds
    int64_t collectedExtraPoints = 0;
    int64_t fastBulletsTill = 0;  // game ms
    int64_t shieldTill = 0;  // game ms
    double shieldRotation = 0;  // radians
    int64_t zoomTill = 0;  // game ms; 0 = no zoom-out under way
    std::vector<HighscoreEntry> highscores;
    bool enteringHighscore = false;
    int64_t newEntryIndex = 0;
    std::u32string newEntryName;
    int64_t newEntryCursor = 0;
    bool paused = false;
    int64_t pauseStartedAt = 0;  // wall-clock ms since the epoch
    int64_t pausedOffset = 0;  // total ms spent paused
    size_t controllers = 0;  // game controllers plugged in
    bool touchControls = false;  // on-screen touch controls show
    KeyBindings bindings;    // the player's keys
    bool inOptions = false;
    int64_t optionsItem = 0;     // the item chosen, 0..kOptionCount - 1
    bool bindingKey = false;     // waiting for the new key of the chosen action
    std::string optionsNote;     // what the last key change did, under the items

private:
    // The steps of one tick, in order.
    void flightKeys(const PlayInput& input);
    void easeView(int64_t now);
    void explosionStep();
    void moveWorld();
    void produceRock(int64_t now);
    void pickUp();
    void bulletHits();
    void ram();
    void levelEnd();

    // The entry just stored under `name`: the game's replay is kept for its row.
    void keepReplayOfEntry(const std::string& name);

    // ---- the steps of watching (game_watch.cpp)
    // Up, Down and Enter on the outro's table.
    void updateTableChoice();
    // A tick while watching: the keys, then the recorded ticks due.
    void updateWatching();
    // Starts watching `replay` (or says why it cannot be played).
    bool startWatching(Result<Replay> replay, std::string whose);
    // Watching ends: for `reason`, when the game could not be played on.
    void stopWatching(const std::string& reason);
    // The watched game is heard only while this game's sound is on and the
    // watching is not paused; this game's music waits meanwhile.
    void matchWatchedSound();
    // The watched game's score, level and ticks, into the status.
    void noteWatchedProgress();
    // The watched game letterboxed onto the screen, and its mark.
    void drawWatching(Screen& screen);
    void renderWatchMark(Screen& screen, const Box& picture);
    // P, or the window losing the focus: the game clock stops or goes on.
    void togglePause();

    // ---- the steps of the options screen (game_options.cpp)
    // While the chosen action waits for its new key: a key takes it (or is
    // refused); Escape or the controller's B keeps the old one.
    void takeNewKey();
    // Left or Right (step -1 or +1, else 0) or Enter on the chosen item.
    void changeOption(int step, bool enter);
    // Keys, volumes and sound as at first.
    void resetOptions();
    // What the screen shows, and one way to lay it out.
    struct OptionsTexts;
    struct OptionsPlan;
    // The items' lines and the hints, at the screen's legible scale.
    OptionsTexts optionsTexts(const Screen& screen) const;
    // The screen laid out by `plan` with its texts above `bottomEdge`: the
    // blocks to draw, or none when something does not fit; `firstItem`: the
    // item of the first column's first line.
    std::vector<TextBlock> layOutOptions(const Screen& screen, const OptionsTexts& texts, const OptionsPlan& plan,
                                         double bottomEdge, int64_t& firstItem) const;
    // The items of each column, not yet placed, with `room` screen units of
    // height for them, from item `first` on; none when not even one fits.
    std::vector<TextBlock> optionColumns(const OptionsTexts& texts, const OptionsPlan& plan, double room,
                                         int64_t& first) const;

    // Where the last options screen drawn showed each of its items' lines
    // (screen units, as optionAt finds them).
    struct OptionLine {
        int64_t item;
        double left, top, right, bottom;
    };
    std::vector<OptionLine> optionLines_;

    GameServices services_;
    std::optional<int64_t> tickClock_;  // the wall clock's reading for this tick, while one runs
    int64_t framesSinceTick_ = 0;       // in-game frames drawn since the last tick
    int64_t frameWidth_ = 0, frameHeight_ = 0;  // the logical screen of the last frame drawn
    std::optional<int64_t> focusLostMs_;  // the focus went, in play, since the last tick
    Recorder recorder_;
    std::optional<Replay> lastReplay_;
    // Watching: the watched game, whether it is paused or fast, and how the
    // last one fared.
    std::unique_ptr<ReplayRun> watching_;
    bool watchPaused_ = false;
    bool watchFast_ = false;
    WatchStatus watchStatus_;
    // The outro's table: the file of each row's replay ("" for none), the
    // choice marked, and why the last one chosen could not be played.
    std::vector<std::string> rowReplays_;
    std::optional<int64_t> marked_;
    std::string watchNote_;
};

// The loaded assets and the record start-up hands to the loop.
struct StartupServices {
    JobRunner& jobs;  // decodes the sounds in the background
    Files& files;
    ImageLoader& images;
    FontLoader& fonts;
    SoundDecoder& decoder;
    AudioSystem& audio;
    GameLoop& loop;
    Clock& clock;
    Random& random;
};

// Loads every asset in the fixed start-up order and builds the game; the
// first failure is returned.
Result<std::unique_ptr<Game>> BuildGame(StartupServices& services);

}  // namespace shardfall
