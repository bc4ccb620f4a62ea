// A frame in a page. The browser calls each frame and shows it when the
// call returns, so a frame never sleeps or waits: the browser paces frames
// to the display (a cap on the frame rate is its business there), and a
// page in the background simply gets no frames.
#include "game_window.h"

#include "window_fullscreen.h"

#include <emscripten.h>

namespace glint {

namespace {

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

// The browser's own key (Escape) leaves full screen without asking.
void KGameWindow::followFullscreenLeftByItself() {
    if (fullscreen && !pageWantsFullscreen()) {
        toggleFullscreen(false);
        leftFullscreenByItself = true;
    }
}

// The browser paces the frames: the pacing only measures them.
int KGameWindow::frameRateCap() const { return 0; }

void KGameWindow::afterPresent() {
    if (drawGame_)
        reportFirstFrame();
}

void KGameWindow::waitWhileInactive() {}

} // namespace glint
