/*
 * Turns platform state into the engine's input in two steps: readPlatformInput samples keys,
 * gamepad buttons and stick directions into key slots, the pointer buttons and the pointer
 * position as one InputReading, and applyInputReading compares it with the InputLevels of the
 * previous reading to set pressed, released and held edges in InputEdges. Edges stay set until
 * clearEdges, so a press between two ticks still reaches the next tick. The levels always follow
 * the reading, even while no engine runs.
 */
#include "input_state.h"

#include "engine/window/game_window.h"
#include "engine/window/gamepads.h"
#include "engine/window/key_map.h"
#include "engine/window/key_state.h"

#include <cstring>

namespace glint {

namespace {

constexpr int kNumLockKey = 83;
constexpr int kScrollLockKey = 84;

bool engineKeyDown(int code) {
    if (code == 0 || code >= kEngineKeyCount)
        return false;
    int virtualKey = engineKeyVirtualKeys[code];
    // Num Lock and Scroll Lock read as their toggle state, not whether the key is physically down.
    if (code == kNumLockKey || code == kScrollLockKey)
        return virtualKeyToggled(virtualKey);
    return virtualKeyDown(virtualKey);
}

// Sets the edges of one key or button for a change of level.
void applyTransition(bool down, uint8_t& previous, uint8_t& pressed, uint8_t& released, uint8_t& held) {
    // Only a change of level touches the edges; an unchanged level leaves a pressed edge set until
    // a clearing point. The caller updates previous after this, never this function.
    if (down && !previous) {
        pressed = 1;
        held = 1;
        released = 0;
    } else if (!down && previous) {
        released = 1;
        pressed = 0;
        held = 0;
    }
}

} // namespace

void InputEdges::clearEdges() {
    std::memset(keyPressed, 0, sizeof keyPressed);
    std::memset(keyReleased, 0, sizeof keyReleased);
    std::memset(buttonPressed, 0, sizeof buttonPressed);
    std::memset(buttonReleased, 0, sizeof buttonReleased);
}

void InputEdges::clearAll() {
    clearEdges();
    std::memset(keyHeld, 0, sizeof keyHeld);
    std::memset(buttonHeld, 0, sizeof buttonHeld);
    stickX = stickY = 0;
}

// Only the primary button's pressed edge goes; its released and held values stay.
bool InputEdges::consumeClick() {
    if (!buttonPressed[0])
        return false;
    buttonPressed[0] = 0;
    return true;
}

bool InputEdges::keyClickPressed() const {
    return keyPressed[kReturnKey] || keyPressed[kSpaceKey] || keyPressed[kPadSlot + kPadA];
}

bool InputEdges::consumeKeyClick() {
    if (!keyClickPressed())
        return false;
    // All three edges are cleared even when only one was set, so one press on any of them counts
    // once.
    keyPressed[kReturnKey] = keyPressed[kSpaceKey] = keyPressed[kPadSlot + kPadA] = 0;
    return true;
}

int16_t pointerGameCoordinate(int client, float offset, float scale) {
    // For example client 500, offset 100, scale 0.5 gives 200; client 50, offset 100, scale 1
    // gives -50, which survives the cast through uint16_t. Values beyond the 16-bit range keep
    // only their low bits: 70000 becomes 4464.
    auto units = static_cast<int32_t>((static_cast<float>(client) - offset) * scale);
    return static_cast<int16_t>(static_cast<uint16_t>(units));
}

InputReading readPlatformInput(KGameWindow* window) {
    InputReading reading;
    for (int code = 0; code < kKeySlots; ++code)
        reading.keys[code] = engineKeyDown(code);
    if (window) {
        for (int button = 0; button < kPadButtons; ++button)
            reading.keys[kPadSlot + button] = window->gamepads().buttonDown(button);
        for (int direction = 0; direction < kStickDirections; ++direction)
            reading.keys[kStickSlot + direction] = window->gamepads().stickPushed(direction);
        window->gamepads().leftStick(reading.stickX, reading.stickY);
    }
    // Both latches are taken, whichever device pressed.
    const bool mousePress = pointerButtonDown(0);
    const bool fingerPress = window && window->takeFingerPress();
    // Both presses are read into their own variables first, because an || over the calls would
    // skip takeFingerPress while the mouse is down and leave the finger latch set for the next
    // reading.
    reading.buttons[0] = mousePress || fingerPress;
    reading.buttons[1] = pointerButtonDown(1);
    if (window && window->exists()) {
        reading.fingerInput = window->fingerIsPointer();
        int clientX = 0, clientY = 0;
        window->clientPointer(&clientX, &clientY);
        const PointerMapping& mapping = window->pointerMapping();
        reading.pointerX = pointerGameCoordinate(clientX, mapping.offsetX, mapping.scaleX);
        reading.pointerY = pointerGameCoordinate(clientY, mapping.offsetY, mapping.scaleY);
    }
    return reading;
}

void applyInputReading(InputLevels& levels, InputEdges* engine, const InputReading& reading) {
    for (int i = 0; i < kKeySlots; ++i) {
        levels.keyCur[i] = reading.keys[i];
        // Edges must be set before the memcpy at the end overwrites keyPrev with this reading.
        if (engine)
            applyTransition(reading.keys[i], levels.keyPrev[i], engine->keyPressed[i], engine->keyReleased[i],
                            engine->keyHeld[i]);
    }
    float x = reading.pointerX, y = reading.pointerY;
    // Comparing with the levels rather than the engine's pointer lets engine code move its pointer
    // without the next poll snapping it back.
    if (engine && (x != levels.pointerX || y != levels.pointerY)) {
        engine->pointerX = x;
        engine->pointerY = y;
        engine->pointerUsed = true;
    }
    levels.pointerX = x;
    levels.pointerY = y;
    if (engine) {
        engine->fingerInput = reading.fingerInput;
        engine->stickX = reading.stickX;
        engine->stickY = reading.stickY;
    }
    for (int i = 0; i < kButtonSlots; ++i) {
        // Only a new press marks the pointer used; a button held down does not.
        if (engine && reading.buttons[i] && !levels.buttonPrev[i])
            engine->pointerUsed = true;
        levels.buttonCur[i] = reading.buttons[i];
        if (engine)
            applyTransition(reading.buttons[i], levels.buttonPrev[i], engine->buttonPressed[i],
                            engine->buttonReleased[i], engine->buttonHeld[i]);
    }
    // With no engine the levels still advance, so a key already held when an engine starts gives
    // it no pressed edge.
    std::memcpy(levels.keyPrev, levels.keyCur, sizeof levels.keyPrev);
    std::memcpy(levels.buttonPrev, levels.buttonCur, sizeof levels.buttonPrev);
}

} // namespace glint
