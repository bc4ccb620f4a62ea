// In a page the window is the canvas: SDL knows its size in CSS pixels and
// the size of its drawing buffer.
#include "engine/window/window_extent.h"

#include <SDL.h>

namespace glint {

WindowExtent measureWindow(SDL_Window* window) {
    WindowExtent extent;
    if (!window)
        return extent;
    SDL_GetWindowSize(window, &extent.width, &extent.height);
    SDL_GL_GetDrawableSize(window, &extent.pixelWidth, &extent.pixelHeight);
    return extent;
}

} // namespace glint
