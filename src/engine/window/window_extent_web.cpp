// In a page the window is the canvas: the page gives it its size (CSS
// pixels, in which pointer events count), and its drawing buffer holds the
// pixels GL draws.
#include "window_extent.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace glint {

namespace {

constexpr const char* kCanvas = "#canvas";

// The drawing buffer's pixels per CSS pixel follow the display's density
// up to this: a denser display (a phone's 3.5 or 4) shows nothing sharper
// to the eye, and each frame would fill half as many pixels again.
constexpr double kMaxDensity = 3;
// Neither side of the drawing buffer grows beyond this (a canvas that
// would, takes a lower density): a size every phone's WebGL draws into,
// and as many pixels a frame as a 4K screen shows.
constexpr int kMaxBufferSide = 4096;

double bufferDensity(int width, int height) {
    double density = std::min(emscripten_get_device_pixel_ratio(), kMaxDensity);
    return std::min(density, static_cast<double>(kMaxBufferSide) / std::max(width, height));
}

// A window that follows the page keeps its drawing buffer at the canvas's
// size on the page times the display's density (within the limits above),
// whatever changed that size (the browser's window, a turned phone, full
// screen, the page's own layout; not all of them tell SDL), and SDL's
// window size with it, so that pointer events count in the same pixels.
void followCanvas(SDL_Window* window) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    // Truncated as SDL's own resize handler does, so that the two agree.
    int width = static_cast<int>(cssWidth), height = static_cast<int>(cssHeight);
    if (width <= 0 || height <= 0)
        return;
    double density = bufferDensity(width, height);
    int wantedWidth = std::max(1, static_cast<int>(width * density));
    int wantedHeight = std::max(1, static_cast<int>(height * density));
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    emscripten_get_canvas_element_size(kCanvas, &pixelWidth, &pixelHeight);
    if (windowWidth == width && windowHeight == height && pixelWidth == wantedWidth && pixelHeight == wantedHeight)
        return;
    // SDL sizes the drawing buffer by the display's whole density, here and
    // in its own resize handler: the buffer is set after it.
    SDL_SetWindowSize(window, width, height);
    emscripten_set_canvas_element_size(kCanvas, wantedWidth, wantedHeight);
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
