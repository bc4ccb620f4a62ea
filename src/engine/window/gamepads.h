// Gamepads through SDL's game controller interface: every pad that is
// plugged in (at the start or later) is opened with SDL's mapping of its
// buttons, and any of them may press. Their buttons and the left stick's
// four directions are levels the input poll reads as it reads keys.
#pragma once

#include <SDL_events.h>

#include <vector>

struct _SDL_GameController;

namespace glint {

// The buttons in SDL's numbering of a standard pad.
enum KPadButton : int {
    kPadA = 0,
    kPadB,
    kPadX,
    kPadY,
    kPadBack,
    kPadGuide,
    kPadStart,
    kPadLeftStick,
    kPadRightStick,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadUp,
    kPadDown,
    kPadLeft,
    kPadRight,
    kPadButtons,
};

// The left stick pushed past a third of its way, as four more levels.
enum KPadStick : int { kStickLeft = 0, kStickUp, kStickRight, kStickDown, kStickDirections };

class KGamepads {
public:
    KGamepads() = default;
    ~KGamepads() { stop(); }
    KGamepads(const KGamepads&) = delete;
    KGamepads& operator=(const KGamepads&) = delete;

    // Starts SDL's controller service; without it there are no pads and the
    // game goes on (logged once).
    void start();
    void stop();
    // Plugged in, pulled out: true when the event was one of those.
    bool event(const SDL_Event& event);

    bool buttonDown(int button) const;
    bool stickPushed(int direction) const;
    // The left stick's way, -1 to 1 on each axis (right and down
    // positive): of all pads, the one pushed furthest.
    void leftStick(float& x, float& y) const;
    int count() const { return static_cast<int>(pads_.size()); }

private:
    void open(int deviceIndex);

    bool started_ = false;
    std::vector<_SDL_GameController*> pads_;
};

} // namespace glint
