/*
 * Picks the pointer finger of a touch screen and remembers where it is. Every finger down is
 * listed, but only the first finger of a touch becomes the pointer. down, move and up report
 * whether their finger is that pointer, and each pointer event stores its client position and
 * makes the finger lead. The pointer's down also latches a press, so that takePress still sees a
 * tap that lifted before the poll.
 */
#include "finger_pointer.h"

#include "gesture_recogniser.h"

#include <algorithm>

namespace glint {

bool KFingerPointer::known(int64_t finger) const {
    return std::find(fingers_.begin(), fingers_.end(), finger) != fingers_.end();
}

void KFingerPointer::place(int clientX, int clientY) {
    x_ = clientX;
    y_ = clientY;
    leads_ = true;
}

bool KFingerPointer::down(int64_t finger, int clientX, int clientY) {
    // A finger already down, or one beyond gesture::kMaxFingers, is ignored.
    if (known(finger) || static_cast<int>(fingers_.size()) >= gesture::kMaxFingers)
        return false;
    fingers_.push_back(finger);
    // A finger that lands while another is down is listed for gestures but never becomes the
    // pointer.
    if (fingers_.size() > 1)
        return false;
    pointerFinger_ = finger;
    pointerDown_ = true;
    pressLatched_ = true;
    place(clientX, clientY);
    return true;
}

bool KFingerPointer::move(int64_t finger, int clientX, int clientY) {
    if (!isPointer(finger))
        return false;
    place(clientX, clientY);
    return true;
}

bool KFingerPointer::up(int64_t finger, int clientX, int clientY) {
    // The finger is removed before the pointer check, so the lift of a non-pointer finger still
    // frees its slot.
    fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), finger), fingers_.end());
    if (!isPointer(finger))
        return false;
    pointerDown_ = false;
    place(clientX, clientY);
    return true;
}

void KFingerPointer::liftAll() {
    fingers_.clear();
    pointerDown_ = false;
}

bool KFingerPointer::takePress() {
    // For a tap that went down and up between two polls, pointerDown_ is false but the latch is
    // true: this call returns true and the next returns false.
    const bool pressed = pointerDown_ || pressLatched_;
    pressLatched_ = false;
    return pressed;
}

} // namespace glint
