/*
 * Restores the window before switching it to SDL's desktop full screen, and logs SDL's error on a
 * refusal; leaving sets windowed mode.
 */
#include "window_fullscreen.h"

#include "engine/system/log.h"

#include <SDL.h>

namespace glint {

void enterFullscreen(SDL_Window* window) {
    SDL_RestoreWindow(window);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        logMessage("OpenGL: SDL_SetWindowFullscreen ERROR (%s)", SDL_GetError());
}

void leaveFullscreen(SDL_Window* window) { SDL_SetWindowFullscreen(window, 0); }

} // namespace glint
