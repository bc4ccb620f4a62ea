/*
 * Turns the client pointer (a leading finger, an input source or the mouse) into game units
 * through mapping_, which is rebuilt from the viewport, and turns game spots back into client
 * spots to warp the mouse. It also sets the projection with the game's pan, turn and zoom. It
 * keeps the scissor on either a game clip or the viewport, with customClip telling which, so a new
 * view or a clip turned off falls back to the viewport.
 */
#include "game_window.h"

#include "engine/render/gl.h"
#include "engine/render/render_state.h"
#include "input_source.h"

#include <SDL.h>

namespace glint {

AspectResult KGameWindow::currentView() const {
    AspectResult view;
    view.viewportX = viewportX;
    view.viewportY = viewportY;
    view.viewportWidth = viewportWidth;
    view.viewportHeight = viewportHeight;
    view.surfaceWidth = surfaceWidth;
    view.surfaceHeight = surfaceHeight;
    view.scaled = scaled;
    return view;
}

// Reports a change so that the frame, which read the pointer under the old mapping before this
// call, can warp the mouse back onto the same game spot.
bool KGameWindow::updatePointerMapping() {
    PointerMapping updated = pointerMappingFor(currentView(), gameWidth, gameHeight, extent_);
    bool changed = !(updated == mapping_);
    mapping_ = updated;
    return changed;
}

// A finger that leads wins over an input source, and either of them wins over the mouse.
void KGameWindow::clientPointer(int* x, int* y) const {
    if (fingerPointer_.leads()) {
        *x = fingerPointer_.clientX();
        *y = fingerPointer_.clientY();
    } else if (KInputSource* source = inputSource())
        source->pointer(x, y);
    else
        SDL_GetMouseState(x, y);
}

int KGameWindow::pointerX() const {
    int x = 0, y = 0;
    clientPointer(&x, &y);
    return gameXForClient(mapping_, x);
}

int KGameWindow::pointerY() const {
    int x = 0, y = 0;
    clientPointer(&x, &y);
    return gameYForClient(mapping_, y);
}

void KGameWindow::setPointer(int x, int y) {
    // A finger is where it is; the mouse warped under it would report a
    // move and take the pointer back.
    if (window_ && !fingerPointer_.leads())
        SDL_WarpMouseInWindow(window_, clientXForGame(mapping_, x), clientYForGame(mapping_, y));
}

void KGameWindow::resetRenderState() {
    renderState.flipHeight = gameHeight;
    forgetTextureState();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glShadeModel(GL_SMOOTH);
}

// Moves by the offset, then turns and scales about the projection's middle, then moves by the view
// position; y is negated because the projection's y runs up from the bottom. With a projection 800
// wide, the turn centres at x 400.
void KGameWindow::setView(float x, float y, float offsetX, float offsetY, float angle, float viewScaleX,
                          float viewScaleY) {
    if (customClip)
        restoreViewportClip();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, projectionWidth, 0, projectionHeight, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto centreX = static_cast<float>(projectionWidth / 2), centreY = static_cast<float>(projectionHeight / 2);
    glTranslatef(offsetX, -offsetY, 0);
    glTranslatef(centreX, centreY, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(viewScaleX, viewScaleY, 1);
    glTranslatef(-centreX, -centreY, 0);
    glTranslatef(x, -y, 0);
}

void KGameWindow::setClip(bool on, float x1, float y1, float x2, float y2) {
    if (!on) {
        if (customClip)
            restoreViewportClip();
        return;
    }
    ScissorBox box = scissorForClip(currentView(), gameWidth, gameHeight, x1, y1, x2, y2);
    glScissor(box.x, box.y, box.width, box.height);
    glEnable(GL_SCISSOR_TEST);
    customClip = true;
}

// Leaving a game clip, a scaled view keeps drawing inside the viewport, while an unscaled one
// drops the scissor.
void KGameWindow::restoreViewportClip() {
    if (scaled) {
        glScissor(viewportX, viewportY, viewportWidth, viewportHeight);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    customClip = false;
}

} // namespace glint
