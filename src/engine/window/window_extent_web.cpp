// In a page the window is the canvas: the page gives it its size (CSS
// pixels, in which pointer events count), and its drawing buffer holds the
// pixels GL draws.
#include "window_extent.h"

#include <SDL.h>
#include <emscripten/html5.h>

namespace glint {

namespace {

constexpr const char* kCanvas = "#canvas";

// A window that follows the page keeps its drawing buffer at the canvas's
// size on the page times the display's pixel density, whatever changed
// that size (the browser's window, a turned phone, full screen, the page's
// own layout; not all of them tell SDL), and SDL's window size with it, so
// that pointer events count in the same pixels.
void followCanvas(SDL_Window* window) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    // Truncated as SDL's own resize handler does, so that the two agree.
    int width = static_cast<int>(cssWidth), height = static_cast<int>(cssHeight);
    if (width <= 0 || height <= 0)
        return;
    double density = emscripten_get_device_pixel_ratio();
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    emscripten_get_canvas_element_size(kCanvas, &pixelWidth, &pixelHeight);
    if (windowWidth == width && windowHeight == height && pixelWidth == static_cast<int>(width * density) &&
        pixelHeight == static_cast<int>(height * density))
        return;
    // SDL sets the drawing buffer to the new size times the density.
    SDL_SetWindowSize(window, width, height);
}

} // namespace

WindowExtent measureWindow(SDL_Window* window) {
    WindowExtent extent;
    if (!window)
        return extent;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE)
        followCanvas(window);
    SDL_GetWindowSize(window, &extent.width, &extent.height);
    emscripten_get_canvas_element_size(kCanvas, &extent.pixelWidth, &extent.pixelHeight);
    return extent;
}

} // namespace glint
