// The engine's view of the keyboard and the pointer buttons: levels as of
// the last poll, and the pressed and released edges that stay set until a
// clearing point, so that a press between two ticks is seen by the next one.
#pragma once

#include <cstdint>

namespace glint {

class KGameWindow;

constexpr int kKeySlots = 256;
constexpr int kButtonSlots = 8;
constexpr int kEscapeKey = 25;
// Engine key codes the keys' play reads.
constexpr int kLeftKey = 1, kUpKey = 2, kDownKey = 3, kRightKey = 4, kSpaceKey = 5, kLeftShiftKey = 6,
              kRightShiftKey = 7, kReturnKey = 8, kBackspaceKey = 23, kTabKey = 24, kHotspotsKey = 33; // H
// Key slots above the engine codes hold the gamepads' buttons (KPadButton)
// and the left stick's directions (KPadStick): scripts never see them.
constexpr int kPadSlot = 200;
constexpr int kStickSlot = 230;

// What the application remembers between polls.
struct InputLevels {
    uint8_t keyPrev[kKeySlots] = {};
    uint8_t keyCur[kKeySlots] = {};
    uint8_t buttonPrev[kButtonSlots] = {};
    uint8_t buttonCur[kButtonSlots] = {};
    float pointerX = 0, pointerY = 0;
};

// What the game logic of the running engine reads.
struct InputEdges {
    uint8_t keyPressed[kKeySlots] = {};
    uint8_t keyReleased[kKeySlots] = {};
    uint8_t keyHeld[kKeySlots] = {};
    uint8_t buttonPressed[kButtonSlots] = {};
    uint8_t buttonReleased[kButtonSlots] = {};
    uint8_t buttonHeld[kButtonSlots] = {};
    // Moved only when the polled position changes, so engine code may place
    // it between movements.
    float pointerX = 0, pointerY = 0;
    // The latest pointer input came from a finger on a touch screen, not a
    // mouse: a game built for the mouse then reads a lifted finger as no
    // hover and draws no desktop pointer.
    bool fingerInput = false;
    // The mouse moved or pressed, or a finger touched, since the engine
    // last looked: the keys' focus hides.
    bool pointerUsed = false;
    // The gamepads' left stick, -1 to 1 on each axis (a level).
    float stickX = 0, stickY = 0;

    // The clearing points: edges go, held levels stay.
    void clearEdges();
    // Engine start: everything goes.
    void clearAll();
    // Takes the primary button's pressed edge if it is set.
    bool consumeClick();
    // Return, Space or the gamepad's A was pressed: what answers a click
    // where there is nothing to choose ("click to continue").
    bool keyClickPressed() const;
    // Takes that press (all three edges) if there is one.
    bool consumeKeyClick();
};

// One reading of the platform: levels of engine keys 0-255 and buttons, and
// the pointer in game units.
struct InputReading {
    bool keys[kKeySlots] = {};
    bool buttons[kButtonSlots] = {};
    int16_t pointerX = 0, pointerY = 0;
    bool fingerInput = false;
    float stickX = 0, stickY = 0;
};

// Reads the platform through the window's event state (key map, lock
// toggles, buttons, the pointer finger, pointer mapping); without a window
// the pointer is 0, 0. A touch between two readings reads as one press.
InputReading readPlatformInput(KGameWindow* window);

// Applies a reading: transitions set edges in engine (when one runs), the
// engine pointer follows a moved pointer, and the reading becomes previous.
void applyInputReading(InputLevels& levels, InputEdges* engine, const InputReading& reading);

// The poll's pointer rule: client pixels minus the picture's offset, times
// the scale, truncated, kept to its low 16 bits.
int16_t pointerGameCoordinate(int client, float offset, float scale);

} // namespace glint
