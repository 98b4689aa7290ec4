// Game controllers as one more source of the game's keys. Every controller
// that SDL knows a layout for is opened, at start and whenever one is
// plugged in; all of them act for the one player, each as a source of its
// own in the KeyTracker. The game itself only ever sees keys:
//
//   D-pad or left stick left / right       Left / Right
//   D-pad or left stick up, right trigger  Up
//   D-pad or left stick down               Down
//   south button (A)                       Space
//   west button (X)                        E
//   east button (B)                        Backspace
//   north button (Y)                       O
//   Start                                  P and Enter
//   Back                                   M
//
// Other buttons and axes do nothing, and Escape never comes from a
// controller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/input/sdl_keyboard.h"

typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace shardfall {

// One direction of a stick axis, or a trigger, read as a key with a dead
// zone and hysteresis: it goes on at kPressAt of full deflection and off
// again only below kReleaseAt, so a resting or drifting stick gives nothing
// and a stick hovering around the edge does not chatter.
class AxisKey {
public:
    static constexpr int kFull = 32767;                // full deflection in SDL's axis units
    static constexpr int kPressAt = (kFull + 1) / 2;   // 50 %
    static constexpr int kReleaseAt = kFull * 3 / 10;  // 30 %
    // Takes the deflection towards this direction (negative or beyond full
    // deflection is fine); returns whether the key is on now.
    bool update(int64_t deflection);
    bool on() const { return on_; }

private:
    bool on_ = false;
};

class SdlGamepads {
public:
    // Starts SDL's game-controller support and opens the controllers that
    // are plugged in. Without that support there are no controllers, which
    // is no error.
    explicit SdlGamepads(KeyTracker& keys);
    // Releases every key the controllers hold and closes them.
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller event (plugged in, unplugged, button, axis) and
    // returns true; returns false for any other event.
    bool handle(const SDL_Event& event);
    // Controllers open now.
    size_t connected() const { return pads_.size(); }

    static constexpr size_t kButtons = 21;  // SDL_CONTROLLER_BUTTON_MAX

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::array<bool, kButtons> buttons{};  // by SDL_GameControllerButton
        AxisKey left, right, up, down, trigger;
    };
    void open(int deviceIndex);
    void close(int32_t instance);
    void button(int32_t instance, int button, bool down);
    void axis(int32_t instance, int axis, int64_t value);
    // Tells the tracker which keys this pad holds now.
    void report(int32_t instance, const Pad& pad);

    KeyTracker& keys_;
    bool started_ = false;
    std::map<int32_t, Pad> pads_;  // by joystick instance id
};

}  // namespace shardfall
