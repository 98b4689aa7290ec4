// The small interfaces through which the game logic reaches the outside world.
// The SDL layer (src/platform) implements them for the real game; the tests
// implement them with fakes, so every rule of the game runs headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/affine.h"
#include "logic/core/result.h"

namespace shardfall {

// ---------------------------------------------------------------- clock ----

// Wall clock. Milliseconds since the Unix epoch, truncated.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() = 0;
};

// ------------------------------------------------------------- keyboard ----

// The game's own keys: those of the screens and menus, each from the
// keyboard's key of that name or a controller's button standing for it
// (Backspace: also the controller's B, O: its Y), and FastBullets, which
// calls in fast-bullet pick-ups: the keyboard's E and the controller's X.
// The actions of play go by the player's key bindings instead (see
// controls.h); from a controller, by these keys.
enum class Key { Escape, M, P, Space, Up, Down, Left, Right, FastBullets, Enter, Backspace, O };

// A key of the keyboard, by the platform's own number for it (for SDL, its
// key code). The game only compares and keeps them, and asks KeyNames what
// they are called. kNoKey stands for none.
using KeyCode = int64_t;
inline constexpr KeyCode kNoKey = 0;

// The names of the keyboard's keys, as the player sees them and as the
// stored key bindings hold them ("Left Ctrl", "Space", "E").
class KeyNames {
public:
    virtual ~KeyNames() = default;
    // "" for kNoKey and for keys without a name.
    virtual std::string name(KeyCode key) const = 0;
    // The key of that name, in any letter case; kNoKey when there is none.
    virtual KeyCode fromName(const std::string& name) const = 0;
};

// The keyboard as seen by one tick. `held` is true while the key is down (and
// for the tick in which a quick tap fell); `wentDown` is true in exactly one
// tick per press. Key repeat never counts as a press. The keys that switch
// between full screen and a window (F11, Alt+Enter) never reach the game.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // The game's keys, from any source.
    virtual bool held(Key key) const = 0;
    virtual bool wentDown(Key key) const = 0;
    // A keyboard key by its code, from the keyboard alone.
    virtual bool keyHeld(KeyCode key) const = 0;
    virtual bool keyWentDown(KeyCode key) const = 0;
    // The first keyboard key pressed in this tick as a key of its own, or
    // kNoKey: not a key pressed while a modifier (Shift, Ctrl, Alt, Super)
    // is held, and a modifier only once it is released with no other key
    // pressed since it went down (in the tick of its release).
    virtual KeyCode firstKeyDown() const = 0;
    // The game's keys as the controllers' buttons give them, from the
    // controllers alone.
    virtual bool padHeld(Key key) const = 0;
    virtual bool padWentDown(Key key) const = 0;
    virtual const KeyNames& names() const = 0;
};

// --------------------------------------------------------------- random ----

// One pseudo-random source for the whole game. Each game is seeded when it
// starts, so that its draws follow from that seed alone and a recorded game
// can be played again.
class Random {
public:
    virtual ~Random() = default;
    // Uniform in [0, 1).
    virtual double float01() = 0;
    // Uniform integer in [0, n); n > 0.
    virtual int64_t intN(int64_t n) = 0;
    // Starts the draws anew from `seed`: the same seed gives the same draws,
    // on every build.
    virtual void seed(uint64_t seed) = 0;
    // A seed for a new game (on the real machine, from the system's entropy).
    virtual uint64_t newSeed() = 0;
};

// ------------------------------------------------------ images, drawing ----

// A decoded picture. Width and height in image pixels.
class Image {
public:
    virtual ~Image() = default;
    virtual int64_t width() const = 0;
    virtual int64_t height() const = 0;
};
using ImageRef = std::shared_ptr<const Image>;

// Colour scale applied to all four premultiplied components (a plain fade).
struct ColorScale {
    float r = 1, g = 1, b = 1, a = 1;
    static ColorScale fade(float alpha) { return {alpha, alpha, alpha, alpha}; }
};

enum class TextAlign { Start, Center };

// The game's one text face (monospaced, size 24 screen units).
class TextFace {
public:
    virtual ~TextFace() = default;
    // Advance width of a UTF-8 string, in screen units at scale 1.
    virtual double advance(const std::string& utf8) const = 0;
};

// A draw target: the logical screen of one frame.
class Screen {
public:
    virtual ~Screen() = default;
    // Size in screen units.
    virtual int64_t width() const = 0;
    virtual int64_t height() const = 0;
    // Window pixels per screen unit: how large a unit is on the display.
    virtual double pixelsPerUnit() const { return 1; }
    // Source-over blending, nearest-neighbour sampling.
    virtual void drawImage(const Image& image, const Affine& transform) = 0;
    virtual void drawImage(const Image& image, const Affine& transform, const ColorScale& color) = 0;
    // Draws white text whose line box has its top at y; x is the left end
    // (Start) or the middle of the advance width (Center). The text is scaled
    // about that anchor point by `scale`.
    virtual void drawText(const TextFace& face, const std::string& utf8, double x, double y,
                          TextAlign align, double scale, const ColorScale& color) = 0;
};

// ---------------------------------------------------------------- files ----

// A stored file the game cannot read (the highscore table, a setting) is
// kept under its name with this added (and ".1", ".2", ... after it when
// that name is taken; see Files::keepAside) before the game writes its own.
inline constexpr const char* kUnreadableSuffix = ".unreadable";

// The largest asset file (a picture, a sound) the game reads, in bytes.
inline constexpr size_t kMaxAssetBytes = 0x7fffffff;

// A lock taken through Files::lock; released when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

// Whole-file access relative to the working directory.
class Files {
public:
    // No limit on the size of a file to read.
    static constexpr size_t kAnySize = static_cast<size_t>(-1);

    virtual ~Files() = default;
    // The whole content of a regular file, or the system's reason ("open
    // assets/x: No such file or directory"). A file longer than `maxBytes`
    // is refused without reading it all ("read x: File too large"), and so
    // is anything but a regular file (a directory, a FIFO, a device),
    // without waiting for it.
    virtual Result<std::string> read(const std::string& path, size_t maxBytes) = 0;
    Result<std::string> read(const std::string& path) { return read(path, kAnySize); }
    // Replaces the file's content (created with mode 0644 under the umask).
    virtual bool write(const std::string& path, const std::string& data) = 0;
    // Crash-safe replacement: temporary file in the same directory, flushed to
    // disk, renamed over `path`. A new file gets 0644 under the umask; an
    // existing file keeps its permissions. On failure the old file is intact.
    // A symbolic link stays and its target is replaced.
    virtual bool writeAtomic(const std::string& path, const std::string& data) = 0;
    // Keeps what `path` holds now beside it, under the first free name of
    // keptName(path, suffix, 0), keptName(path, suffix, 1), ... (kKeptNames
    // names): an earlier copy, or anything else under such a name, is never
    // overwritten. True when there is nothing to keep (no file) or when it is
    // kept: the copy was made, or one of those names is already another name
    // of this very file; false when it could not be kept (every name taken,
    // no permission, no room).
    virtual bool keepAside(const std::string& path, const std::string& suffix) = 0;
    // Takes the exclusive advisory lock of the lock file `path`, which is made
    // empty (0644 under the umask) when missing, and waits while another
    // process holds it. The lock lasts until the returned object is
    // destroyed. Null when it cannot be had (the file cannot be made or
    // opened, or is no regular file, or the file system has no locks); files
    // that know no locks (this default) give none either.
    virtual std::unique_ptr<FileLock> lock(const std::string& /*path*/) { return nullptr; }
    // The names of the regular files in the folder `dir` (not in its
    // sub-folders), sorted; none when there is no such folder. Files that
    // know no folders (this default) have none.
    virtual std::vector<std::string> list(const std::string& /*dir*/) { return {}; }
    // Makes the folder `dir` (0755 under the umask) unless it is there; false
    // when there is none afterwards.
    virtual bool makeFolder(const std::string& /*dir*/) { return false; }
    // Removes the regular file `path`; false when it cannot (anything else
    // under the name is left alone).
    virtual bool remove(const std::string& /*path*/) { return false; }

    // Names that keepAside tries, in order.
    static constexpr int kKeptNames = 100;
    // The n-th name for a copy of `path`: `path` + `suffix`, then with ".1",
    // ".2", ... added (n counted from 0).
    static std::string keptName(const std::string& path, const std::string& suffix, int n) {
        return n == 0 ? path + suffix : path + suffix + "." + std::to_string(n);
    }
};

// ---------------------------------------------------------------- audio ----

// The game's one sound format: signed 16-bit stereo at this rate.
inline constexpr int kSampleRate = 44100;  // frames per second
inline constexpr int kChannels = 2;

// Decoded sound: signed 16-bit interleaved stereo at kSampleRate frames per
// second (4 bytes a frame), in the machine's native byte order (the sound
// device is opened for that order). Shared read-only by every player.
using SoundBuffer = std::shared_ptr<const std::vector<int16_t>>;

// Plays one SoundBuffer from a position of its own. Errors are ignored.
class Player {
public:
    virtual ~Player() = default;
    virtual void play() = 0;   // start, or resume where it stands
    virtual void pause() = 0;  // stop, keep the position
    virtual void setPosition(int64_t frame) = 0;  // 0 rewinds to the start
    virtual bool isPlaying() const = 0;
    virtual void close() = 0;  // stops for good; closing twice is harmless
};

// Volumes are counted in steps: 0 is silence, kFullVolume plays a sound as
// recorded, and each step between adds a tenth of that amplitude.
inline constexpr int kFullVolume = 10;

// The two groups of players whose volume the player sets apart.
enum class SoundChannel { Music, Effects };

// The output context (44,100 frames per second, 16-bit stereo).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A player of the effects channel.
    virtual std::shared_ptr<Player> newPlayer(SoundBuffer sound) = 0;
    // A player of the music channel (an output without channels plays it
    // as an effect).
    virtual std::shared_ptr<Player> newMusicPlayer(SoundBuffer sound) { return newPlayer(std::move(sound)); }
    // A channel's volume, 0..kFullVolume (full when never set). It reaches
    // what plays within a few milliseconds, without a click.
    virtual void setVolume(SoundChannel channel, int volume) {
        (void)channel;
        (void)volume;
    }
};

}  // namespace shardfall
