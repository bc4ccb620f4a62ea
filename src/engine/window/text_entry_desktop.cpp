// On the desktop SDL brings up its screen keyboard with text input, where
// it has one (a handheld's, a tablet's). Without one, text input stays as
// SDL started it, on: stopping it would lose what a real keyboard types.
#include "text_entry.h"

#include <SDL.h>

namespace glint {

void showTextEntry(bool shown) {
    if (!SDL_HasScreenKeyboardSupport())
        return;
    if (shown)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace glint
