#include "game_window.h"

#include "cursor_mode.h"
#include "event_translate.h"
#include "key_state.h"
#include "system_cursor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glint {

namespace {

// SDL's own copies of the input of the other device: mouse events made from
// touches, touches made from the mouse. The hints ask SDL not to make them;
// a platform that makes them anyway must not count the input twice.
bool copiedFromOtherDevice(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION: return event.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEWHEEL: return event.wheel.which == SDL_TOUCH_MOUSEID;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: return event.tfinger.touchId == SDL_MOUSE_TOUCHID;
    default: return false;
    }
}

// SDL gives a finger's position as 0..1 of the window's size as SDL knows
// it; its X driver divides by the size less one pixel, the others by the
// size.
void fingerSpan(SDL_Window* window, float* width, float* height) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const char* driver = SDL_GetCurrentVideoDriver();
    const int less = driver && std::strcmp(driver, "x11") == 0 ? 1 : 0;
    *width = static_cast<float>(std::max(w - less, 1));
    *height = static_cast<float>(std::max(h - less, 1));
}

// A finger's client pixel; fingers that leave the window keep being
// reported, so the position is only kept within what 16 bits hold.
int fingerClient(float fraction, float span) {
    const float client = std::floor(fraction * span);
    return std::isfinite(client) ? static_cast<int>(std::clamp(client, -32768.0f, 32767.0f)) : 0;
}

} // namespace

bool KGameWindow::processMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        dispatch(event);
    // Size and display changes arrive as events, but a desktop that grants
    // full screen late or not at all sends none that tell the real size.
    followWindowSize();
    updateForeground();
    return isForeground;
}

void KGameWindow::updateForeground() {
    if (!window_ || hasFocus_ == isForeground)
        return;
    isForeground = hasFocus_;
    KInputEvent change;
    change.message = SDL_WINDOWEVENT;
    int clientX = 0, clientY = 0;
    clientPointer(&clientX, &clientY);
    change.x = gameXForClient(mapping_, clientX);
    change.y = gameYForClient(mapping_, clientY);
    if (isForeground) {
        if (fullscreen)
            toggleFullscreen(true);
        else if (drawnCursorMode())
            setSystemCursorVisible(false);
        change.type = K_EVENT_FOREGROUND;
    } else {
        justLostFocus_ = true;
        if (fullscreen)
            SDL_MinimizeWindow(window_);
        releaseCursorClip();
        if (!fullscreen) {
            if (drawnCursorMode())
                setSystemCursorVisible(true);
            focusLostWindowed = true;
        }
        change.type = K_EVENT_BACKGROUND;
    }
    sendEvent(change);
}

bool KGameWindow::sendEvent(const KInputEvent& event) {
    if (event.type == K_EVENT_WHEEL)
        lastWheelDelta_ = event.wheelDelta;
    return !eventCallback || eventCallback(event, eventUser);
}

void KGameWindow::dispatch(const SDL_Event& event) {
    if (messageHook && !messageHook(this, event))
        return;
    if (copiedFromOtherDevice(event) || gamepads_.event(event))
        return;
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: dispatchFinger(event); return;
    case SDL_MOUSEBUTTONDOWN:
        latchButtonPress(event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_LEFT ? 0 : -1);
        fingerPointer_.mouseUsed();
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP: fingerPointer_.mouseUsed(); break;
    default: break;
    }
    int clientX = 0, clientY = 0;
    clientPointer(&clientX, &clientY);
    bool handled = true;
    for (const KInputEvent& input : translateEvent(event, mapping_, clientX, clientY))
        handled = sendEvent(input) && handled;
    if (!handled)
        return;

    switch (event.type) {
    case SDL_QUIT: quitRequested_ = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quitRequested_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: hasFocus_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            hasFocus_ = false;
            // The lifts of fingers still down may never come.
            liftFingers();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // The pointer went onto the frame or off the window.
            if (!fullscreen) {
                if (drawnCursorMode())
                    setSystemCursorVisible(true);
                systemCursorShown = true;
            }
            break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        if (!fullscreen && systemCursorShown && isForeground) {
            if (drawnCursorMode())
                setSystemCursorVisible(false);
            systemCursorShown = false;
        }
        break;
    default: break;
    }
}

void KGameWindow::dispatchFinger(const SDL_Event& event) {
    if (!window_)
        return;
    const SDL_TouchFingerEvent& finger = event.tfinger;
    float spanX = 1, spanY = 1;
    fingerSpan(window_, &spanX, &spanY);
    const int clientX = fingerClient(finger.x, spanX), clientY = fingerClient(finger.y, spanY);
    const auto id = static_cast<int64_t>(finger.fingerId);
    bool isPointer = false;
    switch (finger.type) {
    case SDL_FINGERDOWN: isPointer = fingerPointer_.down(id, clientX, clientY); break;
    case SDL_FINGERMOTION: isPointer = fingerPointer_.move(id, clientX, clientY); break;
    default: isPointer = fingerPointer_.up(id, clientX, clientY); break;
    }
    if (isPointer) {
        for (const KInputEvent& input : translatePointerFinger(event, mapping_, clientX, clientY))
            sendEvent(input);
    }
    recogniseFinger(finger, clientX, clientY);
}

void KGameWindow::recogniseFinger(const SDL_TouchFingerEvent& finger, int clientX, int clientY) {
    // A driven run times its fingers by its own clock; a touch screen's
    // events carry the time they happened, however late they are pumped.
    const int64_t ms = frameClock ? frameClock->nowMs() : static_cast<int64_t>(finger.timestamp);
    // Mapped as the input poll maps the pointer, so that a gesture lies
    // where the pointer is.
    const float x = (static_cast<float>(clientX) - mapping_.offsetX) * mapping_.scaleX;
    const float y = (static_cast<float>(clientY) - mapping_.offsetY) * mapping_.scaleY;
    const auto id = static_cast<int64_t>(finger.fingerId);
    KGestureRecogniser::Gestures gestures;
    switch (finger.type) {
    case SDL_FINGERDOWN: gestures = gestures_.fingerDown(id, x, y, ms); break;
    case SDL_FINGERMOTION: gestures = gestures_.fingerMove(id, x, y, ms); break;
    default: gestures = gestures_.fingerUp(id, x, y, ms); break;
    }
    for (const KGesture& gesture : gestures)
        sendEvent(gestureEvent(gesture, finger.type));
}

void KGameWindow::liftFingers() {
    fingerPointer_.liftAll();
    for (const KGesture& gesture : gestures_.liftAll())
        sendEvent(gestureEvent(gesture, SDL_FINGERUP));
}

void KGameWindow::fingerAtGame(int gameX, int gameY, float* x, float* y) const {
    *x = *y = 0;
    if (!window_)
        return;
    float spanX = 1, spanY = 1;
    fingerSpan(window_, &spanX, &spanY);
    // The middle of the client pixel, which maps back to that pixel.
    *x = (static_cast<float>(clientXForGame(mapping_, gameX)) + 0.5f) / spanX;
    *y = (static_cast<float>(clientYForGame(mapping_, gameY)) + 0.5f) / spanY;
}

} // namespace glint
