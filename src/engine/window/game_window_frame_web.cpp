// A frame in a page. The browser calls each frame and shows it when the
// call returns, so a frame never sleeps or waits: the browser paces frames
// to the display (a cap on the frame rate is its business there), and a
// page in the background simply gets no frames.
#include "game_window.h"

#include "engine/render/gl.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_state.h"
#include "engine/system/clock.h"
#include "window_fullscreen.h"

#include <SDL.h>
#include <emscripten.h>

namespace glint {

namespace {

class EngineClock : public FrameClock {
public:
    int64_t nowMs() override { return clockMs(); }
    void sleepOneMs() override {}
};

// The page learns when the game first showed something (its start time).
void reportFirstFrame() {
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    EM_ASM({
        if (typeof Module.glintFirstFrame === 'function')
            Module.glintFirstFrame();
    });
}

} // namespace

void KGameWindow::frame(bool, DrawCallback drawGame, DrawCallback drawOutside, DrawCallback drawTop, void* user) {
    if (!window_)
        return;
    // The browser's own key (Escape) leaves full screen without asking.
    if (fullscreen && !pageWantsFullscreen()) {
        toggleFullscreen(false);
        leftFullscreenByItself = true;
    }
    int gameX = pointerX(), gameY = pointerY();
    bool mappingChanged = updatePointerMapping();
    if (isForeground && fullscreen) {
        clipCursor();
        if (mappingChanged)
            setPointer(gameX, gameY);
    }
    drawGame_ = drawGame;
    drawOutside_ = drawOutside;
    drawTop_ = drawTop;
    drawUser_ = user;
    render();

    justLostFocus_ = false;
    processMessages();
    if (focusLostWindowed)
        focusLostWindowed = false;
    EngineClock engineClock;
    timing_.endFrame(0, frameClock ? *frameClock : engineClock);
    if (refullscreenPending && !justLostFocus_) {
        refullscreenPending = false;
        toggleFullscreen(true);
    }
}

void KGameWindow::render() {
    forgetTextureState();
    glDisable(GL_TEXTURE_2D);
    KQuadBatch::reapply();
    glDisable(GL_SCISSOR_TEST);

    glViewport(0, 0, surfaceWidth, surfaceHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, surfaceWidth, 0, surfaceHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    if (!renderState.pixelsUnseen)
        glClear(GL_COLOR_BUFFER_BIT);

    // A clip left over from the last frame's top pass must not cut this one.
    glScissor(viewportX, viewportY, viewportWidth, viewportHeight);
    customClip = false;
    glEnable(GL_SCISSOR_TEST);
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    setView(0, 0, 0, 0, 0, 1, 1);
    if (drawGame_)
        drawGame_(drawUser_);

    restoreViewportClip();
    setView(0, 0, 0, 0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, surfaceWidth, surfaceHeight);
    if (drawOutside_)
        drawOutside_(drawUser_);

    // The pointer and tooltip are clipped to the game viewport alone, never
    // to a crop window the overlay left behind.
    glScissor(viewportX, viewportY, viewportWidth, viewportHeight);
    customClip = false;
    glEnable(GL_SCISSOR_TEST);
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    if (drawTop_)
        drawTop_(drawUser_);
    if (presentHook)
        presentHook(presentUser);
    // The browser shows the drawing when the frame's call returns.
    SDL_GL_SwapWindow(window_);
    if (drawGame_)
        reportFirstFrame();
}

} // namespace glint
