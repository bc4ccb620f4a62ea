// The desktop's part of a frame: the window gives the processor back
// between frames and waits for events while it is in the background.
#include "game_window.h"

#include <SDL.h>

namespace glint {

// A desktop window leaves full screen only when the game asks.
void KGameWindow::followFullscreenLeftByItself() {}

int KGameWindow::frameRateCap() const { return maxFrameRate; }

// A window on the engine's clock gives the processor back after each frame;
// one on a virtual clock (a driven run) has no time to wait for.
void KGameWindow::afterPresent() {
    if (!frameClock)
        SDL_Delay(1);
}

void KGameWindow::waitWhileInactive() {
    SDL_Event event;
    while (window_ && !isForeground && !quitRequested_) {
        if (SDL_WaitEvent(&event)) {
            dispatch(event);
            updateForeground();
        }
        timing_.reset();
    }
}

} // namespace glint
