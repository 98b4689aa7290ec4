// A game controller plugged in through SDL's virtual joystick, with SDL's
// standard controller layout, for tests of the controller input. Needs SDL's
// game-controller part started.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

namespace shardfall::fakes {

constexpr int kTriggerRest = -32768;  // raw axis of a released trigger

// One controller, plugged in when made and unplugged when it goes.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        id = SDL_JoystickGetDeviceInstanceID(index);
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerRest);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerRest);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(int a, int value) { SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value)); }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    SDL_JoystickID id = -1;

private:
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace shardfall::fakes
