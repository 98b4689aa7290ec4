// What start-up needs from the platform besides the per-tick interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/platform.h"

namespace shardfall {

// Start-up's background work: the platform runs each job on a worker thread
// where it has them, and otherwise in place, on the thread that waits for it.
class JobRunner {
public:
    // A job handed over. `wait` returns once it has run; a job that no worker
    // has taken yet runs right there, on the waiting thread. Dropping the
    // handle drops a job that has not started and waits for one that runs.
    class Job {
    public:
        virtual ~Job() = default;
        virtual void wait() = 0;
    };
    virtual ~JobRunner() = default;
    // `job` must not throw: what it throws is lost.
    virtual std::unique_ptr<Job> start(std::function<void()> job) = 0;
};

// Runs every job when it is waited for, on the waiting thread: start-up
// without threads.
class InPlaceJobs : public JobRunner {
public:
    std::unique_ptr<Job> start(std::function<void()> job) override;
};

// Decodes a PNG file into a drawable image.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual Result<ImageRef> load(const std::string& path) = 0;
    // Names the files that will be loaded next. The loader may start
    // decoding them in the background; `load` gives the same results either
    // way, so the order of the `load` calls still decides which failure is
    // met first.
    virtual void prefetch(const std::vector<std::string>& paths) { (void)paths; }
};

// A parsed TrueType font, from which faces of a given size are made.
class FontSource {
public:
    virtual ~FontSource() = default;
    // Size in screen units (the face's em size on the logical screen).
    virtual std::shared_ptr<TextFace> face(double size) = 0;
};

class FontLoader {
public:
    virtual ~FontLoader() = default;
    virtual Result<std::shared_ptr<FontSource>> parse(const unsigned char* data, size_t size) = 0;
};

// Ogg Vorbis decoding to the game's sample format (16-bit stereo, 44,100 Hz):
// a mono stream is copied to both channels, another rate is resampled.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    virtual Result<std::vector<int16_t>> decodeVorbis(const std::string& fileBytes) = 0;
};

// Opens the one audio output context. Never fails: without a device the
// output plays silently in real time.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual std::unique_ptr<AudioOutput> openOutput(int framesPerSecond) = 0;
};

// What the loop calls, once per tick, once per frame, and for the size.
class LoopClient {
public:
    virtual ~LoopClient() = default;
    // Returns false to end the loop normally.
    virtual bool Update() = 0;
    virtual void Draw(Screen& screen) = 0;
    virtual void Layout(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height) = 0;
    // The game's window lost the keyboard focus (never before it first had
    // it). Called between ticks, never during one.
    virtual void FocusLost() {}
    // The number of game controllers plugged in changed (to `connected`).
    // Called between ticks, also once before the first tick when some are.
    virtual void ControllersChanged(size_t connected) { (void)connected; }
    // On-screen touch controls (a browser page's, on a touch screen) came
    // into view or went (`shown`). Called between ticks.
    virtual void TouchControlsChanged(bool shown) { (void)shown; }
    // The game is being closed other than through Escape: its window's close
    // button, a signal, the page going away. What the player changed and has
    // not saved yet is saved now (Escape, by contrast, saves nothing). Called
    // between ticks.
    virtual void Closing() {}
};

// The platform's game loop as start-up and the game see it: 60 ticks per
// second, one Draw per displayed frame, screen cleared to black first. The
// keyboard it fills is the one the game reads in Update. Running it is the
// host's business (the desktop's main, the page's frames).
class GameLoop {
public:
    virtual ~GameLoop() = default;
    // Asks for full screen, unless the player left the last run in a
    // window: the loop keeps its window's mode and size itself. Before the
    // loop runs this only records the wish.
    virtual void requestFullscreen() = 0;
    // Starts the display and makes the window and its renderer now, hidden
    // (never shown before the loop runs), so that the graphics' own start
    // overlaps the loading of the assets. A failure is kept, and running the
    // loop returns it.
    virtual void prepareWindow() {}
    virtual Keyboard& keyboard() = 0;
    // Switches between full screen and a window, as F11 does (and is
    // remembered as that is); callable from Update. Loops without a window
    // have nothing to switch.
    virtual void toggleFullscreen() {}
    // Whether the game is full screen (or will open so).
    virtual bool fullscreen() const { return false; }
};

}  // namespace shardfall
