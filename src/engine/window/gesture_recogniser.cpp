/*
 * Turns finger downs, moves and lifts into gestures with a small state machine: Idle, Single (one
 * finger that may still tap), Pan, Pair (the first two fingers pinching and rotating) and Spent
 * (fingers left over that make nothing until all lift). fingers_ keeps touch order, so index 0 is
 * the pan finger and indices 0 and 1 are the pair. lastTap_ holds the last tap for a double tap,
 * and pair_ holds the pair's starting and last reported values.
 */
#include "gesture_recogniser.h"

#include <algorithm>
#include <cmath>

namespace glint {

using namespace gesture;

namespace {

// Degrees in one radian, that is 180 over pi.
constexpr float kDegreesPerRadian = 57.29577951308232f;
// Two fingers that touch at one spot would make any spread an endless scale.
constexpr float kMinPairDistance = 1;

float distance(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// A turn brought into (-180, 180], so that crossing the line where atan2
// jumps counts as the small turn it is.
float wrapDegrees(float degrees) {
    // From 179 to -179, the raw difference of -358 becomes a turn of 2.
    while (degrees > 180)
        degrees -= 360;
    while (degrees <= -180)
        degrees += 360;
    return degrees;
}

} // namespace

// The pointer points into fingers_, so it holds only until the next push or erase.
KGestureRecogniser::Finger* KGestureRecogniser::find(int64_t id) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    return it == fingers_.end() ? nullptr : &*it;
}

KGestureRecogniser::Gestures KGestureRecogniser::fingerDown(int64_t finger, float x, float y, int64_t ms) {
    Gestures out;
    // A repeated down or an eleventh finger is dropped without a gesture.
    if (find(finger) || static_cast<int>(fingers_.size()) >= kMaxFingers)
        return out;
    fingers_.push_back({finger, x, y, x, y, ms});
    if (fingers_.size() == 1) {
        mode_ = Mode::Single;
    } else if (fingers_.size() == 2 && (mode_ == Mode::Single || mode_ == Mode::Pan)) {
        if (mode_ == Mode::Pan)
            endPan(fingers_[0], ms, false, out);
        startPair();
    }
    return out;
}

KGestureRecogniser::Gestures KGestureRecogniser::fingerMove(int64_t finger, float x, float y, int64_t) {
    Gestures out;
    Finger* moved = find(finger);
    if (!moved)
        return out;
    moved->x = x;
    moved->y = y;
    switch (mode_) {
    case Mode::Single:
        // Travel is measured from the touch: a finger 13 units away begins a pan at its new spot.
        if (distance(moved->startX, moved->startY, x, y) > kTapMaxTravel) {
            mode_ = Mode::Pan;
            out.push_back({K_GESTURE_PAN, K_GESTURE_BEGIN, x, y});
        }
        break;
    case Mode::Pan: out.push_back({K_GESTURE_PAN, K_GESTURE_CHANGE, x, y}); break;
    case Mode::Pair:
        // Only the first two fingers drive the pair.
        if (moved - &fingers_[0] < 2)
            followPair(out);
        break;
    default: break;
    }
    return out;
}

KGestureRecogniser::Gestures KGestureRecogniser::fingerUp(int64_t finger, float x, float y, int64_t ms) {
    Gestures out;
    Finger* lifted = find(finger);
    if (!lifted)
        return out;
    lifted->x = x;
    lifted->y = y;
    const auto index = lifted - &fingers_[0];
    if (mode_ == Mode::Single) {
        liftSingle(*lifted, ms, out);
    } else if (mode_ == Mode::Pan && index == 0) {
        endPan(*lifted, ms, true, out);
    } else if (mode_ == Mode::Pair && index < 2) {
        // The lift position is taken into the pair first, so the end carries the final scale and
        // angle.
        followPair(out);
        endPair(out);
    }
    fingers_.erase(fingers_.begin() + index);
    // Leftover fingers go Spent; a pair survives only the lift of its third or later finger,
    // because otherwise endPair has already set Spent.
    if (fingers_.empty())
        mode_ = Mode::Idle;
    else if (mode_ != Mode::Pair)
        mode_ = Mode::Spent;
    return out;
}

KGestureRecogniser::Gestures KGestureRecogniser::liftAll() {
    Gestures out;
    if (mode_ == Mode::Pan)
        out.push_back({K_GESTURE_PAN, K_GESTURE_END, fingers_[0].x, fingers_[0].y});
    else if (mode_ == Mode::Pair)
        endPair(out);
    fingers_.clear();
    mode_ = Mode::Idle;
    // Forgetting the last tap stops a tap before the focus loss from pairing with one after it.
    lastTap_ = {};
    return out;
}

void KGestureRecogniser::liftSingle(const Finger& finger, int64_t ms, Gestures& out) {
    // A finger held longer than 300 ms is no tap and breaks any double-tap chain.
    if (ms - finger.startMs > kTapMaxMs) {
        lastTap_ = {};
        return;
    }
    out.push_back({K_GESTURE_TAP, 0, finger.x, finger.y});
    // The interval runs from the first tap's lift to the second tap's touch: a lift at 1000 ms and
    // a touch at 1250 ms are 250 ms apart, within the 300 allowed.
    const bool second = lastTap_.valid && finger.startMs - lastTap_.ms <= kDoubleTapMaxIntervalMs &&
                        distance(lastTap_.x, lastTap_.y, finger.x, finger.y) <= kDoubleTapMaxDistance;
    if (second) {
        out.push_back({K_GESTURE_DOUBLE_TAP, 0, finger.x, finger.y});
        // Cleared so that a third quick tap starts a new pair rather than making another double.
        lastTap_ = {};
    } else {
        lastTap_ = {true, finger.x, finger.y, ms};
    }
}

void KGestureRecogniser::endPan(const Finger& finger, int64_t ms, bool maySwipe, Gestures& out) {
    out.push_back({K_GESTURE_PAN, K_GESTURE_END, finger.x, finger.y});
    lastTap_ = {};
    if (!maySwipe)
        return;
    const float dx = finger.x - finger.startX, dy = finger.y - finger.startY;
    const float along = std::max(std::fabs(dx), std::fabs(dy));
    const float across = std::min(std::fabs(dx), std::fabs(dy));
    // At least 1 ms, so the speed never divides by zero.
    const auto elapsed = static_cast<float>(std::max<int64_t>(ms - finger.startMs, 1));
    // Travel of 90 right and 30 down in 150 ms is a swipe right: 90 is at least 60 and at least
    // twice 30, and 0.6 units per ms beats 0.5.
    if (along < kSwipeMinTravel || along < across * kSwipeAxisRatio || along / elapsed < kSwipeMinSpeed)
        return;
    KGesture swipe{K_GESTURE_SWIPE, 0, finger.x, finger.y};
    if (std::fabs(dx) > std::fabs(dy))
        swipe.direction = dx < 0 ? K_SWIPE_LEFT : K_SWIPE_RIGHT;
    else
        swipe.direction = dy < 0 ? K_SWIPE_UP : K_SWIPE_DOWN;
    out.push_back(swipe);
}

void KGestureRecogniser::startPair() {
    mode_ = Mode::Pair;
    lastTap_ = {};
    const Finger &a = fingers_[0], &b = fingers_[1];
    pair_ = {};
    pair_.startDistance = std::max(distance(a.x, a.y, b.x, b.y), kMinPairDistance);
    // The first follow measures its turn from the line between the fingers at the moment they
    // paired.
    pair_.lastAngle = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
}

void KGestureRecogniser::followPair(Gestures& out) {
    const Finger &a = fingers_[0], &b = fingers_[1];
    // Fingers that started 100 apart and are now 150 apart give a scale of 1.5.
    pair_.scale = distance(a.x, a.y, b.x, b.y) / pair_.startDistance;
    const float lineAngle = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
    // Summing wrapped steps lets the total pass 180 degrees.
    pair_.angle += wrapDegrees(lineAngle - pair_.lastAngle);
    pair_.lastAngle = lineAngle;

    // Starting from 1, a scale of 1.1 begins the pinch; after that, each move of 0.02 away from
    // the last reported value is a change.
    if (!pair_.pinching && std::fabs(pair_.scale - 1) >= kPinchBeginScale) {
        pair_.pinching = true;
        pair_.reportedScale = pair_.scale;
        out.push_back(pairGesture(K_GESTURE_PINCH, K_GESTURE_BEGIN));
    } else if (pair_.pinching && std::fabs(pair_.scale - pair_.reportedScale) >= kPinchScaleStep) {
        pair_.reportedScale = pair_.scale;
        out.push_back(pairGesture(K_GESTURE_PINCH, K_GESTURE_CHANGE));
    }
    if (!pair_.rotating && std::fabs(pair_.angle) >= kRotationBeginAngle) {
        pair_.rotating = true;
        pair_.reportedAngle = pair_.angle;
        out.push_back(pairGesture(K_GESTURE_ROTATION, K_GESTURE_BEGIN));
    } else if (pair_.rotating && std::fabs(pair_.angle - pair_.reportedAngle) >= kRotationAngleStep) {
        pair_.reportedAngle = pair_.angle;
        out.push_back(pairGesture(K_GESTURE_ROTATION, K_GESTURE_CHANGE));
    }
}

void KGestureRecogniser::endPair(Gestures& out) {
    if (pair_.pinching)
        out.push_back(pairGesture(K_GESTURE_PINCH, K_GESTURE_END));
    if (pair_.rotating)
        out.push_back(pairGesture(K_GESTURE_ROTATION, K_GESTURE_END));
    mode_ = Mode::Spent;
}

KGesture KGestureRecogniser::pairGesture(int32_t kind, int32_t phase) const {
    const Finger &a = fingers_[0], &b = fingers_[1];
    KGesture gesture{kind, phase, (a.x + b.x) / 2, (a.y + b.y) / 2};
    gesture.scale = pair_.scale;
    gesture.angle = pair_.angle;
    return gesture;
}

} // namespace glint
