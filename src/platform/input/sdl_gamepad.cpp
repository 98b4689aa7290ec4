// Game controllers in, the game's keys out.
#include "platform/input/sdl_gamepad.h"

#include <SDL.h>

#include <array>

namespace shardfall {

// The header writes this count as a plain number and sizes each pad's button array by it, so a
// differing SDL count has to stop the build.
static_assert(SdlGamepads::kButtons == SDL_CONTROLLER_BUTTON_MAX);

namespace {

// The keys a controller can hold (never Escape).
constexpr Key kPadKeys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::Space, Key::FastBullets,
                            Key::P,  Key::Enter, Key::M, Key::Backspace, Key::O};

using KeySet = std::array<bool, KeyTracker::kKeys>;

void hold(KeySet& keys, Key key) { keys[static_cast<size_t>(key)] = true; }

// The keys a held button stands for; none for the buttons the game leaves alone.
void buttonKeys(int button, KeySet& keys) {
    // Keys are only ever added to the set here, so calls for several held buttons add up in any
    // order.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: hold(keys, Key::Up); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: hold(keys, Key::Down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: hold(keys, Key::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: hold(keys, Key::Right); break;
        case SDL_CONTROLLER_BUTTON_A: hold(keys, Key::Space); break;
        case SDL_CONTROLLER_BUTTON_X: hold(keys, Key::FastBullets); break;
        case SDL_CONTROLLER_BUTTON_B: hold(keys, Key::Backspace); break;
        case SDL_CONTROLLER_BUTTON_Y: hold(keys, Key::O); break;
        case SDL_CONTROLLER_BUTTON_BACK: hold(keys, Key::M); break;
        case SDL_CONTROLLER_BUTTON_START:
            // Pause in a game, store the name in name entry: each screen
            // heeds only one of the two.
            hold(keys, Key::P);
            hold(keys, Key::Enter);
            break;
        default: break;
    }
}

}  // namespace

// The threshold depends on the state before the call. kPressAt is 16384 and kReleaseAt 9830: from
// rest, 12000 leaves the key off; after 16384 has switched it on, 12000 keeps it on and 9829
// switches it off.
bool AxisKey::update(int64_t deflection) {
    on_ = deflection >= (on_ ? kReleaseAt : kPressAt);
    return on_;
}

SdlGamepads::SdlGamepads(KeyTracker& keys) : keys_(keys) {
    // On failure started_ stays false, which makes open do nothing and keeps the destructor from
    // quitting a subsystem that was not started here.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); i++) open(i);
}

// Calls into the tracker, which therefore has to outlive this object. Controllers are closed
// before the subsystem they belong to is quit.
SdlGamepads::~SdlGamepads() {
    for (auto& [instance, pad] : pads_) {
        keys_.releaseAll(instance);
        SDL_GameControllerClose(pad.controller);
    }
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);  // a device index
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);  // an instance id
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            axis(event.caxis.which, event.caxis.axis, event.caxis.value);
            return true;
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

void SdlGamepads::open(int deviceIndex) {
    if (!started_ || !SDL_IsGameController(deviceIndex)) return;
    // Controllers plugged in before the start are announced once more.
    const SDL_JoystickID known = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (known < 0 || pads_.count(known)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Checked again with the id of the controller actually opened, since a device index can shift
    // when devices come or go. Closing here gives back only this extra open.
    if (instance < 0 || pads_.count(instance)) {
        SDL_GameControllerClose(controller);
        return;
    }
    pads_[instance].controller = controller;
}

// The keys are released before the pad is forgotten, as no later report would let go of them. An
// id that was never opened is ignored.
void SdlGamepads::close(int32_t instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    keys_.releaseAll(instance);
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
}

void SdlGamepads::button(int32_t instance, int button, bool down) {
    auto it = pads_.find(instance);
    // The range check guards the array index below.
    if (it == pads_.end() || button < 0 || button >= static_cast<int>(kButtons)) return;
    it->second.buttons[static_cast<size_t>(button)] = down;
    report(instance, it->second);
}

void SdlGamepads::axis(int32_t instance, int axis, int64_t value) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    Pad& pad = it->second;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:  // negative to the left
            // One axis feeds both opposite keys on every event, so a stick flicked across lets go
            // of one side as it presses the other: -20000 gives left 20000 (on) and right -20000
            // (off). In 64 bits, negating -32768 is exact.
            pad.left.update(-value);
            pad.right.update(value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // negative upwards
            pad.up.update(-value);
            pad.down.update(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:  // 0 released, positive pulled
            pad.trigger.update(value);
            break;
        default:
            return;
    }
    report(instance, pad);
}

// Rebuilds the whole key set from the pad's state instead of passing on the one change, because
// several inputs share a key: letting go of the trigger while D-pad up is held must leave Up held.
void SdlGamepads::report(int32_t instance, const Pad& pad) {
    KeySet held{};
    for (size_t b = 0; b < pad.buttons.size(); b++)
        if (pad.buttons[b]) buttonKeys(static_cast<int>(b), held);
    if (pad.left.on()) hold(held, Key::Left);
    if (pad.right.on()) hold(held, Key::Right);
    if (pad.up.on() || pad.trigger.on()) hold(held, Key::Up);
    if (pad.down.on()) hold(held, Key::Down);
    // Keys not held are sent too, as false; that is how a release reaches the tracker. A key that
    // buttonKeys can give but kPadKeys lacks would never be reported.
    for (Key key : kPadKeys) keys_.set(instance, key, held[static_cast<size_t>(key)]);
}

}  // namespace shardfall
