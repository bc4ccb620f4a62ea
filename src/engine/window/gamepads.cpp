/*
 * Holds an open SDL game controller for each plugged pad and answers the input poll by asking all
 * of them. A button or stick direction counts when any pad has it, and the stick value comes from
 * the pad pushed furthest. The event method adds and drops pads after start, and the destructor
 * runs stop, which closes every pad.
 */
#include "gamepads.h"

#include "engine/system/log.h"

#include <SDL.h>

#include <algorithm>

namespace glint {

// buttonDown casts a button straight to SDL's type, so the enum must keep SDL's numbers; three
// points of it are checked here.
static_assert(int{kPadA} == int{SDL_CONTROLLER_BUTTON_A} && int{kPadStart} == int{SDL_CONTROLLER_BUTTON_START} &&
                  int{kPadRight} == int{SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
              "the pad buttons follow SDL's numbering");

namespace {

// A third of full deflection: 32767 / 3 is 10922.
constexpr Sint16 kStickThreshold = 32767 / 3;

} // namespace

void KGamepads::start() {
    if (started_)
        return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logMessage("Gamepads: none can be used (%s)", SDL_GetError());
        return;
    }
    started_ = true;
    // The pads present at the start come as added events too.
    SDL_GameControllerEventState(SDL_ENABLE);
}

void KGamepads::stop() {
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    // Only a started service is quit, so stop on one that never started just clears the list.
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void KGamepads::open(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        logMessage("Gamepads: cannot open pad %d (%s)", deviceIndex, SDL_GetError());
        return;
    }
    // A pad SDL announces twice is kept once.
    if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
        // The handle this open returned is closed again, so pads_ holds each pad once.
        SDL_GameControllerClose(pad);
        return;
    }
    pads_.push_back(pad);
    const char* name = SDL_GameControllerName(pad);
    logMessage("Gamepads: %s plugged in", name ? name : "a pad");
}

bool KGamepads::event(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        open(event.cdevice.which);
        return true;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // For an added pad SDL gives a device index, but for a removed one it gives a joystick
        // instance id, hence the match by instance id here.
        auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == event.cdevice.which;
        });
        if (gone != pads_.end()) {
            SDL_GameControllerClose(*gone);
            pads_.erase(gone);
        }
        return true;
    }
    return false;
}

bool KGamepads::buttonDown(int button) const {
    if (button < 0 || button >= kPadButtons)
        return false;
    return std::any_of(pads_.begin(), pads_.end(), [button](SDL_GameController* pad) {
        return SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)) != 0;
    });
}

bool KGamepads::stickPushed(int direction) const {
    // SDL's left-stick y is positive downward, so up and left are the negative side.
    const bool vertical = direction == kStickUp || direction == kStickDown;
    const bool negative = direction == kStickLeft || direction == kStickUp;
    const SDL_GameControllerAxis axis = vertical ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX;
    return std::any_of(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
        const Sint16 value = SDL_GameControllerGetAxis(pad, axis);
        return negative ? value < -kStickThreshold : value > kStickThreshold;
    });
}

void KGamepads::leftStick(float& x, float& y) const {
    x = y = 0;
    for (SDL_GameController* pad : pads_) {
        // The axis reaches -32768, which divides to about -1.00003; the max holds it at -1.
        const float padX = std::max(-1.0f, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f);
        const float padY = std::max(-1.0f, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f);
        // Compares squared lengths; a tie keeps the earlier pad, and with no pads both values stay
        // 0.
        if (padX * padX + padY * padY > x * x + y * y)
            x = padX, y = padY;
    }
}

} // namespace glint
