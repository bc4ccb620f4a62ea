/*
 * Answers polls of keys and pointer buttons. When a KInputSource is installed it answers;
 * otherwise the answer comes from SDL's live keyboard, modifier and mouse state. latchButtonPress
 * stores a press so that the next poll of that button sees it even if the button was released in
 * between, and that poll clears the latch.
 */
#include "key_state.h"

#include "input_source.h"
#include "key_map.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

namespace glint {

namespace {
KInputSource* installedSource = nullptr;
// Only two latches: index 0 is the left button, index 1 the right.
bool latchedPress[2] = {};
} // namespace

void setInputSource(KInputSource* source) { installedSource = source; }
KInputSource* inputSource() { return installedSource; }

bool virtualKeyDown(int virtualKey) {
    if (installedSource)
        return installedSource->keyDown(virtualKey);
    SDL_Scancode scancode = scancodeForVirtualKey(virtualKey);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // The bound check guards a scancode that lies beyond SDL's state array.
    return scancode < count && state[scancode] != 0;
}

bool virtualKeyToggled(int virtualKey) {
    if (installedSource)
        return installedSource->keyToggled(virtualKey);
    SDL_Keymod mods = SDL_GetModState();
    // Only the three lock keys have a toggle state that SDL reports; every other key reads as not
    // toggled.
    switch (virtualKey) {
    case vk::NumLock: return (mods & KMOD_NUM) != 0;
    case vk::Scroll: return (mods & KMOD_SCROLL) != 0;
    case vk::Capital: return (mods & KMOD_CAPS) != 0;
    default: return false;
    }
}

void latchButtonPress(int button) {
    if (button == 0 || button == 1)
        latchedPress[button] = true;
}

bool pointerButtonDown(int button) {
    if (installedSource)
        return installedSource->buttonDown(button);
    if (button != 0 && button != 1)
        return false;
    // The latch is cleared on every SDL-side poll, so one latched press is reported once. An
    // installed source skips this step and leaves the latch untouched.
    const bool latched = latchedPress[button];
    latchedPress[button] = false;
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    return latched || (buttons & (button == 0 ? SDL_BUTTON_LMASK : SDL_BUTTON_RMASK)) != 0;
}

} // namespace glint
