// Pausing (counted), focus changes and the end of a run.
#include "app/application.h"
#include "engine.h"

#include "engine/sound/sound_object.h"
#include "engine/window/game_window.h"
#include "resource/resource_manager.h"
#include "scene/elements/element.h"

namespace glint {

// setShown is called only when the visibility really changes, so callers may pass the wanted state
// every frame.
void showElement(MElement& element, bool shown) {
    if (element.hasFlag(kElementVisible) != shown)
        element.setShown(shown);
}

void MEngine::updatePauseOverlay() {
    if (!pauseScene)
        return;
    // The overlay is hidden during loading phases (1 up to the first splash phase) even while
    // paused.
    bool shown = paused() && (phase == 0 || phase >= kFirstSplashPhase);
    for (Symbol* name : {sym::paused(), sym::paused_text()}) {
        if (MElement* element = pauseScene->findElement(name))
            showElement(*element, shown);
    }
}

void MEngine::pause() {
    // Pauses nest. Only the first pause drops a dragged object, stops sounds and videos and clears
    // input. Later pauses only count, and each needs its own resume.
    if (++pauseCount != 1)
        return;
    pointer.dropDraggedObject();
    KSoundObject::pauseAll();
    resources.pauseVideos();
    clearInputEdges();
}

void MEngine::resume() {
    // An unmatched resume keeps the count at zero and does nothing else.
    if (--pauseCount < 0) {
        pauseCount = 0;
        return;
    }
    // Only the resume that brings the count back to zero restarts sounds and videos. It also
    // forgets the press target, so a press from before the pause cannot land.
    if (pauseCount != 0)
        return;
    KSoundObject::clearGlobalPause();
    KSoundObject::resumeAll();
    resources.resumeVideos();
    clearInputEdges();
    pointer.pressTarget = nullptr;
}

void MEngine::resumeAfterFocusLoss() {
    if (!pausedByFocus || !focused || !wasFocused || !inForeground())
        return;
    bool touch = app.build.touch;
    // During phases 1 to 99 no click is needed. Otherwise a desktop build waits for a click or key
    // click, while a touch build resumes at once.
    bool loadingPhase = phase >= 1 && phase <= 99;
    if (!loadingPhase && !input.buttonPressed[0] && !input.keyClickPressed() && !touch)
        return;
    if (!touch) {
        // The click that ends the pause is consumed so the game never hears it.
        input.buttonPressed[0] = 0;
        input.consumeKeyClick();
    }
    pausedByFocus = false;
    resume();
}

// Settles one recorded focus change. Gaining focus resets input and timing and may end a focus
// pause; losing it pauses once.
void MEngine::settleFocusChange() {
    if (!focusChangePending)
        return;
    if (focused != wasFocused) {
        if (focused) {
            clearInputEdges();
            pointer.pressTarget = nullptr;
            if (KGameWindow* window = app.window())
                window->resetTiming();
            resumeAfterFocusLoss();
        } else if (!pausedByFocus) {
            pausedByFocus = true;
            pause();
        }
    }
    wasFocused = focused;
    focusChangePending = false;
}

void MEngine::focusGained() {
    focusChangePending = true;
    focused = true;
    // Sounds the pause stopped stay stopped until the resume.
    KSoundObject::clearGlobalPause();
    reassertDisplay(app.options, app.platform, app.window(), app.settings);
    clearInputEdges();
    pointer.pressTarget = nullptr;
    if (KGameWindow* window = app.window())
        window->resetTiming();
}

void MEngine::processWindowEvents() {
    while (!windowEvents.empty()) {
        int32_t code = windowEvents.front();
        windowEvents.pop_front();
        switch (code) {
        case kEventActivated:
            if (focusChangePending) {
                // While a change is pending, the event goes back to the front and the loop stops,
                // so settleFocusChange sees each change before the next one.
                windowEvents.push_front(code); // after the main loop has seen the last change
                return;
            }
            if (!focused)
                focusGained();
            break;
        case kEventDeactivated:
            if (focusChangePending) {
                windowEvents.push_front(code);
                return;
            }
            if (focused) {
                focusChangePending = true;
                focused = false;
                if (!pausedByFocus) {
                    pausedByFocus = true;
                    pause();
                }
            }
            break;
        case kEventPauseRequest: pause(); break;
        case kEventResumeRequest: resume(); break;
        default: break;
        }
    }
}

void MEngine::requestEnd(bool restart, const char* restartScene, const char* restartLoadingScene) {
    restartRequested = restart;
    endRequested = true;
    // Setting waiting also keeps serveMainMenuRequest from calling the main menu while the run
    // ends.
    waiting = true;
    app.firstStart = false;
    // A null name becomes empty; startPlay then opens the startup scene.
    restartSceneName() = restartScene ? restartScene : "";
    restartLoadingSceneName() = restartLoadingScene ? restartLoadingScene : "";
}

} // namespace glint
