// Deterministic stand-ins for the outside world: a clock the test sets, keys
// the test scripts, a seeded random source, images with a name and a size,
// a screen that records every draw call, files in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "logic/core/seeded_random.h"
#include "logic/core/utf8.h"

namespace fakes {

using namespace shardfall;

class FakeClock : public Clock {
public:
    explicit FakeClock(int64_t start = 1'700'000'000'000) : now(start) {}
    int64_t nowMs() override { return now; }
    void advance(int64_t ms) { now += ms; }
    int64_t now;
};

// Key codes for the fake keyboard: each of the game's keys has the code
// fakeCode(key), with SDL's name for it; a few more keys have codes of
// their own.
inline KeyCode fakeCode(Key key) { return 1 + static_cast<KeyCode>(key); }
inline constexpr KeyCode kLeftCtrl = 100, kKeyA = 101, kKeyD = 102, kKeyW = 103, kKeyF11 = 104, kKeyQ = 105,
                         kKeyS = 106;
// A key the keyboard has, but no name for.
inline constexpr KeyCode kNamelessKey = 200;

class FakeKeyNames : public KeyNames {
public:
    std::string name(KeyCode key) const override {
        for (const auto& [code, name] : table())
            if (code == key) return name;
        return "";
    }
    KeyCode fromName(const std::string& name) const override {
        for (const auto& [code, n] : table())
            if (lower(n) == lower(name)) return code;
        return kNoKey;
    }

private:
    static std::string lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    static const std::vector<std::pair<KeyCode, std::string>>& table() {
        static const std::vector<std::pair<KeyCode, std::string>> t = {
            {fakeCode(Key::Escape), "Escape"}, {fakeCode(Key::M), "M"},
            {fakeCode(Key::P), "P"},           {fakeCode(Key::Space), "Space"},
            {fakeCode(Key::Up), "Up"},         {fakeCode(Key::Down), "Down"},
            {fakeCode(Key::Left), "Left"},     {fakeCode(Key::Right), "Right"},
            {fakeCode(Key::FastBullets), "E"}, {fakeCode(Key::Enter), "Return"},
            {fakeCode(Key::Backspace), "Backspace"}, {fakeCode(Key::O), "O"},
            {kLeftCtrl, "Left Ctrl"},          {kKeyA, "A"},
            {kKeyD, "D"},                      {kKeyW, "W"},
            {kKeyF11, "F11"},                  {kKeyQ, "Q"},
            {kKeyS, "S"},
        };
        return t;
    }
};

// Keys for the next tick: `press` makes a key go down (and held) in the next
// tick only; `hold` keeps it held until `release`. A game's key pressed so
// is the keyboard's key of that name as well (fakeCode); `pressCode` and
// `holdCode` work a keyboard key by its code alone, `padPress` and
// `padHold` a controller's button that gives the game's key.
class FakeKeyboard : public Keyboard {
public:
    bool held(Key key) const override {
        return heldKeys.count(key) || downKeys.count(key) || padHeldKeys.count(key) || padDownKeys.count(key);
    }
    bool wentDown(Key key) const override { return downKeys.count(key) > 0 || padDownKeys.count(key) > 0; }
    bool keyHeld(KeyCode code) const override {
        if (heldCodes.count(code) || keyWentDown(code)) return true;
        for (Key k : heldKeys)
            if (fakeCode(k) == code) return true;
        return false;
    }
    bool keyWentDown(KeyCode code) const override {
        return std::find(downOrder.begin(), downOrder.end(), code) != downOrder.end();
    }
    KeyCode firstKeyDown() const override { return downOrder.empty() ? kNoKey : downOrder.front(); }
    bool padHeld(Key key) const override { return padHeldKeys.count(key) || padDownKeys.count(key); }
    bool padWentDown(Key key) const override { return padDownKeys.count(key) > 0; }
    const KeyNames& names() const override { return keyNames; }

    void press(Key key) {
        downKeys.insert(key);
        downOrder.push_back(fakeCode(key));
    }
    void hold(Key key) {
        if (!heldKeys.count(key)) press(key);
        heldKeys.insert(key);
    }
    void release(Key key) { heldKeys.erase(key); }
    void pressCode(KeyCode code) { downOrder.push_back(code); }
    void holdCode(KeyCode code) {
        if (!heldCodes.count(code)) pressCode(code);
        heldCodes.insert(code);
    }
    void releaseCode(KeyCode code) { heldCodes.erase(code); }
    void padPress(Key key) { padDownKeys.insert(key); }
    void padHold(Key key) {
        if (!padHeldKeys.count(key)) padPress(key);
        padHeldKeys.insert(key);
    }
    void padRelease(Key key) { padHeldKeys.erase(key); }
    // Call after each tick: presses last for one tick.
    void endTick() {
        downKeys.clear();
        padDownKeys.clear();
        downOrder.clear();
    }
    std::set<Key> heldKeys;
    std::set<Key> downKeys;
    std::set<KeyCode> heldCodes;
    std::vector<KeyCode> downOrder;  // keyboard keys gone down in this tick, in order
    std::set<Key> padHeldKeys;
    std::set<Key> padDownKeys;
    FakeKeyNames keyNames;
};

// A loop whose window only switches between full screen and a window.
class FakeWindowLoop : public GameLoop {
public:
    explicit FakeWindowLoop(Keyboard& keys) : keys_(keys) {}
    void requestFullscreen() override {}
    Keyboard& keyboard() override { return keys_; }
    void toggleFullscreen() override {
        full = !full;
        toggles++;
    }
    bool fullscreen() const override { return full; }
    bool full = true;
    int toggles = 0;

private:
    Keyboard& keys_;
};

// The game's own seeded generator; `floats`/`ints` script exact draws first.
// New games' seeds are the generator's next draws, so a test's games are
// the same on every run.
class FakeRandom : public SeededRandom {
public:
    explicit FakeRandom(uint64_t seed = 1) : SeededRandom(seed) {}
    double float01() override {
        floatDraws++;
        if (!floats.empty()) {
            double v = floats.front();
            floats.erase(floats.begin());
            return v;
        }
        return SeededRandom::float01();
    }
    int64_t intN(int64_t n) override {
        intDraws++;
        if (!ints.empty()) {
            int64_t v = ints.front();
            ints.erase(ints.begin());
            return v;
        }
        return SeededRandom::intN(n);
    }
    void seed(uint64_t s) override {
        seeds.push_back(s);
        SeededRandom::seed(s);
    }
    std::vector<double> floats;
    std::vector<int64_t> ints;
    std::vector<uint64_t> seeds;  // every seed set, in order
    int floatDraws = 0;
    int intDraws = 0;
};

class FakeImage : public Image {
public:
    FakeImage(std::string n, int64_t w, int64_t h) : name(std::move(n)), w_(w), h_(h) {}
    int64_t width() const override { return w_; }
    int64_t height() const override { return h_; }
    std::string name;

private:
    int64_t w_, h_;
};

inline std::shared_ptr<FakeImage> image(const std::string& name, int64_t w, int64_t h) {
    return std::make_shared<FakeImage>(name, w, h);
}

// Monospaced: every code point advances `charWidth` units.
class FakeFace : public TextFace {
public:
    explicit FakeFace(double cw = 14.0) : charWidth(cw) {}
    double advance(const std::string& utf8) const override {
        return static_cast<double>(utf8Length(utf8)) * charWidth;
    }
    double charWidth;
};

struct DrawCall {
    enum Kind { ImageCall, TextCall } kind;
    std::string name;  // image name, or the text
    Affine transform;  // images
    bool hasColor = false;
    ColorScale color;
    double x = 0, y = 0, scale = 1;  // texts
    TextAlign align = TextAlign::Start;
};

class RecordingScreen : public Screen {
public:
    RecordingScreen(int64_t w = 1920, int64_t h = 1080, double pixelsPerUnit = 1) : w_(w), h_(h), ppu_(pixelsPerUnit) {}
    int64_t width() const override { return w_; }
    int64_t height() const override { return h_; }
    double pixelsPerUnit() const override { return ppu_; }
    void drawImage(const Image& img, const Affine& t) override {
        calls.push_back({DrawCall::ImageCall, nameOf(img), t, false, {}, 0, 0, 1, TextAlign::Start});
    }
    void drawImage(const Image& img, const Affine& t, const ColorScale& c) override {
        calls.push_back({DrawCall::ImageCall, nameOf(img), t, true, c, 0, 0, 1, TextAlign::Start});
    }
    void drawText(const TextFace&, const std::string& text, double x, double y, TextAlign align,
                  double scale, const ColorScale& color) override {
        calls.push_back({DrawCall::TextCall, text, {}, true, color, x, y, scale, align});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.name);
        return out;
    }
    std::vector<DrawCall> images(const std::string& name) const {
        std::vector<DrawCall> out;
        for (auto& c : calls)
            if (c.kind == DrawCall::ImageCall && c.name == name) out.push_back(c);
        return out;
    }
    std::vector<DrawCall> texts() const {
        std::vector<DrawCall> out;
        for (auto& c : calls)
            if (c.kind == DrawCall::TextCall) out.push_back(c);
        return out;
    }
    std::vector<DrawCall> calls;

private:
    static std::string nameOf(const Image& img) {
        auto* f = dynamic_cast<const FakeImage*>(&img);
        return f ? f->name : std::string("?");
    }
    int64_t w_, h_;
    double ppu_;
};

// Files in memory. `failWrites` makes every write fail, `failKeepAside`
// every attempt to keep a copy, `failLock` every lock. A name in `files` is
// taken, whatever it holds (a directory there is any entry). `journal`
// lists, in order, every read, write, copy kept, lock and unlock.
class MemFiles : public Files {
public:
    using Files::read;
    Result<std::string> read(const std::string& path, size_t maxBytes) override {
        reads.push_back(path);
        journal.push_back("read " + path);
        auto it = files.find(path);
        if (it == files.end()) return Error{"open " + path + ": no such file or directory", true};
        if (it->second.size() > maxBytes) return Error{"read " + path + ": file too large"};
        return it->second;
    }
    bool write(const std::string& path, const std::string& data) override {
        writes.push_back(path);
        journal.push_back("write " + path);
        if (failWrites) return false;
        files[path] = data;
        return true;
    }
    bool writeAtomic(const std::string& path, const std::string& data) override {
        return write(path, data);
    }
    // The copy goes to the first of Files::keptName's names not taken.
    bool keepAside(const std::string& path, const std::string& suffix) override {
        auto it = files.find(path);
        if (it == files.end()) return true;
        if (failKeepAside) return false;
        for (int n = 0; n < kKeptNames; n++) {
            const std::string copy = keptName(path, suffix, n);
            if (files.count(copy)) continue;
            files[copy] = it->second;
            journal.push_back("keep " + path + " as " + copy);
            return true;
        }
        return false;
    }
    // Only journaled: the lock file itself is left out of `files`.
    std::unique_ptr<FileLock> lock(const std::string& path) override {
        if (failLock) return nullptr;
        journal.push_back("lock " + path);
        return std::make_unique<Held>(journal, path);
    }
    // A folder is there when something lies in it, or it was made.
    std::vector<std::string> list(const std::string& dir) override {
        std::vector<std::string> names;
        const std::string prefix = dir + "/";
        for (const auto& [path, data] : files)
            if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
                names.push_back(path.substr(prefix.size()));
        return names;  // a map's keys come sorted
    }
    bool makeFolder(const std::string& dir) override {
        if (failWrites) return false;
        folders.insert(dir);
        return true;
    }
    bool remove(const std::string& path) override {
        journal.push_back("remove " + path);
        return !failWrites && files.erase(path) > 0;
    }
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::vector<std::string> journal;
    bool failWrites = false;
    bool failKeepAside = false;
    bool failLock = false;

private:
    class Held : public FileLock {
    public:
        Held(std::vector<std::string>& journal, std::string path) : journal_(journal), path_(std::move(path)) {}
        ~Held() override { journal_.push_back("unlock " + path_); }

    private:
        std::vector<std::string>& journal_;
        std::string path_;
    };
};

// A player that only records what was asked of it.
class FakePlayer : public Player {
public:
    explicit FakePlayer(SoundBuffer s) : sound(std::move(s)) {}
    void play() override {
        if (!closed) playing = true;
        log.push_back("play");
    }
    void pause() override {
        playing = false;
        log.push_back("pause");
    }
    void setPosition(int64_t frame) override {
        position = frame;
        log.push_back("seek" + std::to_string(frame));
    }
    bool isPlaying() const override { return playing; }
    void close() override {
        closeCount++;
        closed = true;
        playing = false;
    }
    SoundBuffer sound;
    bool playing = false;
    bool closed = false;
    int closeCount = 0;
    int64_t position = 0;
    std::vector<std::string> log;
};

// Players of the music channel are listed in `musicPlayers` as well; the
// volumes last set are kept.
class FakeAudioOutput : public AudioOutput {
public:
    std::shared_ptr<Player> newPlayer(SoundBuffer sound) override {
        auto p = std::make_shared<FakePlayer>(std::move(sound));
        players.push_back(p);
        return p;
    }
    std::shared_ptr<Player> newMusicPlayer(SoundBuffer sound) override {
        auto p = std::make_shared<FakePlayer>(std::move(sound));
        players.push_back(p);
        musicPlayers.push_back(p);
        return p;
    }
    void setVolume(SoundChannel channel, int volume) override {
        (channel == SoundChannel::Music ? musicVolume : effectsVolume) = volume;
    }
    std::vector<std::shared_ptr<FakePlayer>> players;
    std::vector<std::shared_ptr<FakePlayer>> musicPlayers;
    int musicVolume = kFullVolume;
    int effectsVolume = kFullVolume;
};

}  // namespace fakes
