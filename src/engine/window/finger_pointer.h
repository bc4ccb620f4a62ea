// The pointer a touch screen drives: the first finger of each touch, from
// the moment no finger is down until every finger is lifted again. The
// other fingers only make gestures. Which device moved the pointer last
// decides where the pointer is: the finger, until the mouse moves or
// presses a button.
#pragma once

#include <cstdint>
#include <vector>

namespace glint {

class KFingerPointer {
public:
    // Each returns whether the finger is the pointer. Positions are window
    // client pixels.
    bool down(int64_t finger, int clientX, int clientY);
    bool move(int64_t finger, int clientX, int clientY);
    bool up(int64_t finger, int clientX, int clientY);
    // Every finger is gone without a lift of its own (the window lost the
    // focus).
    void liftAll();
    // A mouse moved or pressed a button: it is the pointer again.
    void mouseUsed() { leads_ = false; }

    // The latest pointer input came from a finger.
    bool leads() const { return leads_; }
    int clientX() const { return x_; }
    int clientY() const { return y_; }
    // The pointer finger is down, or touched since the last time this
    // asked: a tap lifts within one pump, and the next poll must still read
    // one press (down for that poll, up for the next).
    bool takePress();

private:
    bool isPointer(int64_t finger) const { return pointerDown_ && finger == pointerFinger_; }
    bool known(int64_t finger) const;
    void place(int clientX, int clientY);

    std::vector<int64_t> fingers_; // every finger down
    int64_t pointerFinger_ = 0;
    bool pointerDown_ = false;
    bool pressLatched_ = false;
    bool leads_ = false;
    int x_ = 0, y_ = 0;
};

} // namespace glint
