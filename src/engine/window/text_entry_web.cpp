// In a page the screen keyboard belongs to an input the page shows over the
// canvas (page.js): a phone brings its keyboard up for it. What the player
// types there comes back through the functions below and joins SDL's queue
// as the keyboard's own events, so it takes the path of every typed key.
#include "text_entry.h"

#include "engine/system/utf.h"

#include <SDL.h>
#include <emscripten.h>

#include <initializer_list>

namespace glint {

namespace {

EM_JS(void, askPageForTextEntry, (int shown), {
    if (Module.glintTextEntry)
        Module.glintTextEntry.show(!!shown);
});

Uint32 typingWindow() {
    SDL_Window* window = SDL_GetKeyboardFocus();
    return window ? SDL_GetWindowID(window) : 0;
}

bool typable(int codePoint) {
    return codePoint >= 0x20 && codePoint <= 0x10FFFF && codePoint != 0x7F &&
           (codePoint < 0xD800 || codePoint > 0xDFFF);
}

} // namespace

void showTextEntry(bool shown) { askPageForTextEntry(shown ? 1 : 0); }

} // namespace glint

// A character the page's input received from a keyboard that sends no
// keys of its own (a phone's, an input method's).
extern "C" EMSCRIPTEN_KEEPALIVE void glint_page_typed(int codePoint) {
    if (!glint::typable(codePoint))
        return;
    char16_t units[3] = {};
    if (codePoint < 0x10000) {
        units[0] = static_cast<char16_t>(codePoint);
    } else {
        int above = codePoint - 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (above >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (above & 0x3FF));
    }
    SDL_Event event{};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = glint::typingWindow();
    glint::utf16ToUtf8(event.text.text, units, sizeof event.text.text);
    SDL_PushEvent(&event);
}

// Return (13) or Backspace (8) from such a keyboard, pressed and released.
extern "C" EMSCRIPTEN_KEEPALIVE void glint_page_key(int key) {
    if (key != SDLK_RETURN && key != SDLK_BACKSPACE)
        return;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.key.type = type;
        event.key.windowID = glint::typingWindow();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
    }
}
