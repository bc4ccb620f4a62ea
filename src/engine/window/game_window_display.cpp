/*
 * Fits the game picture into the window and keeps it fitted. It reads the desktop mode, computes
 * the viewport and scale through viewForWindow, and stores in extent_ the size the layout was made
 * for. followWindowSize compares the measured window with extent_. On a change it lays the picture
 * out again and updates the GL viewport, the pointer mapping and the full-screen cursor clip, then
 * sends K_EVENT_VIEW_CHANGED. The rest places the window in the work area, switches full screen
 * and shows the driver error box.
 */
#include "game_window.h"

#include "engine/render/gl.h"
#include "engine/render/quad_batch.h"
#include "engine/system/log.h"
#include "cursor_mode.h"
#include "system_cursor.h"
#include "window_extent.h"
#include "window_fullscreen.h"

#include <SDL.h>

namespace glint {

namespace {

int displayOf(SDL_Window* window) {
    // Without a window, or when SDL reports an error (a negative index), display 0 is used.
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display >= 0 ? display : 0;
}

// The frame the window manager puts around a client area; unknown (zero)
// until the window is mapped.
struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

Borders bordersOf(SDL_Window* window) {
    Borders borders;
    // A failed query gives zero borders, so sizes are worked out as if the window had no frame.
    if (!window || SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        return Borders{};
    return borders;
}

SDL_Rect workArea(SDL_Window* window) {
    SDL_Rect area{0, 0, 0, 0};
    // When the usable bounds fail, the whole display is used; if that fails too, the area stays
    // all zero.
    if (SDL_GetDisplayUsableBounds(displayOf(window), &area) != 0)
        SDL_GetDisplayBounds(displayOf(window), &area);
    return area;
}

} // namespace

void KGameWindow::readDisplaySettings() {
    SDL_DisplayMode mode{};
    // On failure the previous screen size and refresh rate are kept.
    if (SDL_GetDesktopDisplayMode(displayOf(window_), &mode) != 0)
        return;
    desktopBits = 32;
    screenWidth = mode.w;
    screenHeight = mode.h;
    // A refresh rate of 0 (unknown) keeps the old value.
    if (mode.refresh_rate > 0)
        refreshRate = mode.refresh_rate;
}

void KGameWindow::applyAspect(const WindowExtent& real) {
    AspectInput input;
    input.gameWidth = gameWidth;
    input.gameHeight = gameHeight;
    input.windowWidth = windowWidth;
    input.windowHeight = windowHeight;
    input.desktopWidth = screenWidth;
    input.desktopHeight = screenHeight;
    input.fullscreen = fullscreen;
    input.aspectMode = aspectMode;
    AspectResult view = viewForWindow(input, real).picture;
    viewportX = view.viewportX;
    viewportY = view.viewportY;
    viewportWidth = view.viewportWidth;
    viewportHeight = view.viewportHeight;
    surfaceWidth = view.surfaceWidth;
    surfaceHeight = view.surfaceHeight;
    scaleX = view.scaleX;
    scaleY = view.scaleY;
    scaled = view.scaled;
    // When the real extent is not known, extent_ becomes the surface that was laid out. The next
    // followWindowSize then measures the window against that surface.
    extent_ = real.known() ? real : WindowExtent{surfaceWidth, surfaceHeight, surfaceWidth, surfaceHeight};
}

WindowExtent KGameWindow::askedExtent() const {
    int width = fullscreen ? screenWidth : windowWidth, height = fullscreen ? screenHeight : windowHeight;
    return {width, height, width, height};
}

void KGameWindow::followWindowSize() {
    if (!window_)
        return;
    WindowExtent real = measureWindow(window_);
    // Nothing changes while the size is unknown or equals the last layout, so calling this on
    // every pump is a no-op until the window really changes.
    if (!real.known() || real == extent_)
        return;
    // A full screen refused or not granted yet, a window the desktop sized
    // itself: the game fits what it got rather than what it asked for.
    WindowExtent asked = askedExtent();
    if (real.width != asked.width || real.height != asked.height)
        logMessage("OpenGL: the window is %dx%d, not the %dx%d asked for; fitting the game to it", real.width,
                   real.height, asked.width, asked.height);
    applyAspect(real);
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    updatePointerMapping();
    if (fullscreen && isForeground)
        clipCursor();
    KInputEvent changed;
    changed.type = K_EVENT_VIEW_CHANGED;
    changed.message = SDL_WINDOWEVENT;
    sendEvent(changed);
}

void KGameWindow::centreInWorkArea() {
    SDL_Rect area = workArea(window_);
    Borders borders = bordersOf(window_);
    int outerWidth = windowWidth + borders.left + borders.right;
    int outerHeight = windowHeight + borders.top + borders.bottom;
    // For a work area 1920 wide at x 0, a client 800 wide and 1-pixel side borders, the outer
    // width is 802 and the client goes to x = 559 + 1 = 560.
    SDL_SetWindowPosition(window_, area.x + (area.w - outerWidth) / 2 + borders.left,
                          area.y + (area.h - outerHeight) / 2 + borders.top);
}

bool KGameWindow::fitsInWorkArea(int width, int height) const {
    SDL_Rect area = workArea(window_);
    Borders borders = bordersOf(window_);
    // Before the window is mapped the borders are zero, so only the client size is compared.
    return width + borders.left + borders.right <= area.w && height + borders.top + borders.bottom <= area.h;
}

void KGameWindow::clipCursor() {
    if (!window_)
        return;
    // The clip is the picture's rectangle inside the window, so bars around a fitted picture are
    // off limits to the cursor.
    WindowRect area = pictureInWindow(currentView(), extent_);
    SDL_Rect box{area.x, area.y, area.width, area.height};
    SDL_SetWindowMouseRect(window_, &box);
}

void KGameWindow::releaseCursorClip() {
    if (window_)
        SDL_SetWindowMouseRect(window_, nullptr);
}

bool KGameWindow::toggleFullscreen(bool on) {
    if (!window_)
        return false;
    // The pointer is saved in game units before the layout changes and restored once the new
    // mapping exists. It keeps the same game position.
    int gameX = pointerX(), gameY = pointerY();
    releaseCursorClip();
    fullscreen = on;
    readDisplaySettings();
    // The layout is first made for the asked size; followWindowSize later adopts whatever size the
    // window really got.
    applyAspect(WindowExtent{});

    if (on) {
        logMessage("OpenGL: toggling display mode to fullscreen");
        enterFullscreen(window_);
        logMessage("OpenGL: toggled to fullscreen mode, %dx%dx%d", screenWidth, screenHeight, desktopBits);
        SDL_DisableScreenSaver();
        followWindowSize();
        glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
        clipCursor();
    } else {
        logMessage("OpenGL: toggling to windowed mode");
        leaveFullscreen(window_);
        SDL_SetWindowSize(window_, windowWidth, windowHeight);
        readDisplaySettings();
        logMessage("SDL_GetDesktopDisplayMode: ok");
        centreInWorkArea();
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        SDL_EnableScreenSaver();
        followWindowSize();
        glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    }

    projectionWidth = gameWidth;
    projectionHeight = gameHeight;
    resetRenderState();
    KQuadBatch::reapply();
    updatePointerMapping();
    setPointer(gameX, gameY);
    logMessage("reinitialize: ok");
    frame(false, nullptr, nullptr, nullptr, nullptr);
    frame(false, nullptr, nullptr, nullptr, nullptr);
    // A scaled picture gets a scissor matching the viewport, so drawing stays off the bars.
    if (scaled) {
        glScissor(viewportX, viewportY, viewportWidth, viewportHeight);
        glEnable(GL_SCISSOR_TEST);
    }
    logMessage("GL reset: ok");
    if (systemCursorShown && drawnCursorMode()) {
        setSystemCursorVisible(false);
        systemCursorShown = false;
    }
    applySwapInterval();
    timing_.reset();
    processMessages();
    return true;
}

void KGameWindow::showDriverError(const char* caption) {
    KGameWindow* window = current();
    // In drawn-cursor mode the system cursor is shown for the box and hidden again afterwards.
    if (drawnCursorMode())
        showSystemCursor();
    if (window && window->fullscreen) {
        window->toggleFullscreen(false);
        // The window leaves full screen so the box can be seen; the pending flag marks that full
        // screen should be restored.
        window->refullscreenPending = true;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption ? caption : "",
                             "An error occurred while initializing the game.\n"
                             "Please update your graphics driver and try again.",
                             nullptr);
    if (drawnCursorMode())
        hideSystemCursor();
}

} // namespace glint
