// Gestures read from the fingers on a touch screen: tap, double tap, pan,
// pinch, swipe and rotation. The recogniser sees nothing but finger downs,
// moves and lifts with their positions (game units) and times, so every
// platform feeds it the same way and a trace of fingers can be replayed.
//
// One finger: it is a tap when it lifts soon and near where it touched;
// the second of two taps close in time and place is also a double tap. A
// finger that travels further than a tap pans until it lifts, and a pan
// that ends fast and straight is also a swipe. Two fingers: the first two
// of a touch pinch (their distance against the one they started at) and
// rotate (the turn of the line between them, in degrees, clockwise on
// screen positive), each from the moment it passes its threshold, until
// either lifts. A second finger ends a pan; the fingers still down after a
// two-finger gesture make no gesture until all are lifted.
#pragma once

#include <cstdint>
#include <vector>

namespace glint {

enum KGestureKind : int32_t {
    K_GESTURE_TAP = 1,
    K_GESTURE_DOUBLE_TAP = 2,
    K_GESTURE_PAN = 3,
    K_GESTURE_PINCH = 4,
    K_GESTURE_SWIPE = 5,
    K_GESTURE_ROTATION = 6,
};

// Pan, pinch and rotation go through the three phases; the others have none.
enum KGesturePhase : int32_t {
    K_GESTURE_BEGIN = 1,
    K_GESTURE_CHANGE = 2,
    K_GESTURE_END = 3,
};

enum KSwipeDirection : int32_t {
    K_SWIPE_UP = 1,
    K_SWIPE_DOWN = 2,
    K_SWIPE_LEFT = 3,
    K_SWIPE_RIGHT = 4,
};

struct KGesture {
    int32_t kind = 0;
    int32_t phase = 0;
    float x = 0, y = 0;    // the finger, or the middle of two fingers
    int32_t direction = 0; // swipes
    float scale = 1;       // pinches: the fingers' distance over their first
    float angle = 0;       // rotations: degrees turned since the start
    bool operator==(const KGesture&) const = default;
};

// The thresholds, in game units and milliseconds (documented in
// docs/platform.md).
namespace gesture {
// A tap lifts within this time and this distance of where it touched; a
// finger that travels further starts a pan.
constexpr int64_t kTapMaxMs = 300;
constexpr float kTapMaxTravel = 12;
// A second tap touching down this soon after the first lifted, this near
// it, makes a double tap.
constexpr int64_t kDoubleTapMaxIntervalMs = 300;
constexpr float kDoubleTapMaxDistance = 40;
// A pan is a swipe when, from touch to lift, it travelled this far along
// one axis, at least this many times further than along the other, at
// this average speed (game units per millisecond).
constexpr float kSwipeMinTravel = 60;
constexpr float kSwipeAxisRatio = 2;
constexpr float kSwipeMinSpeed = 0.5f;
// A pinch begins when the scale is this far from 1 and reports each
// further change of a step; a rotation the same in degrees.
constexpr float kPinchBeginScale = 0.1f;
constexpr float kPinchScaleStep = 0.02f;
constexpr float kRotationBeginAngle = 10;
constexpr float kRotationAngleStep = 2;
// Fingers beyond these are not followed (no screen has more).
constexpr int kMaxFingers = 10;
} // namespace gesture

class KGestureRecogniser {
public:
    using Gestures = std::vector<KGesture>;

    // Each returns the gestures the change completes, in order. A finger is
    // known by its id from its down to its lift; a down of a finger already
    // down, and moves and lifts of fingers not down, are ignored.
    Gestures fingerDown(int64_t finger, float x, float y, int64_t ms);
    Gestures fingerMove(int64_t finger, float x, float y, int64_t ms);
    Gestures fingerUp(int64_t finger, float x, float y, int64_t ms);
    // Every finger is gone without a lift of its own (the window lost the
    // focus): what runs ends, and nothing is a tap or a swipe.
    Gestures liftAll();

private:
    struct Finger {
        int64_t id = 0;
        float x = 0, y = 0;
        float startX = 0, startY = 0;
        int64_t startMs = 0;
    };
    enum class Mode { Idle, Single, Pan, Pair, Spent };
    // A two-finger gesture: what its fingers started at and what was last
    // reported.
    struct Pair {
        float startDistance = 1;
        float lastAngle = 0; // of the line between the fingers, for the turn
        float angle = 0;     // turned so far
        float scale = 1;
        bool pinching = false, rotating = false;
        float reportedScale = 1, reportedAngle = 0;
    };
    struct Tap {
        bool valid = false;
        float x = 0, y = 0;
        int64_t ms = 0;
    };

    Finger* find(int64_t id);
    void startPair();
    void followPair(Gestures& out);
    void endPair(Gestures& out);
    void liftSingle(const Finger& finger, int64_t ms, Gestures& out);
    void endPan(const Finger& finger, int64_t ms, bool maySwipe, Gestures& out);
    KGesture pairGesture(int32_t kind, int32_t phase) const;

    std::vector<Finger> fingers_; // in the order they touched
    Mode mode_ = Mode::Idle;
    Pair pair_;
    Tap lastTap_;
};

} // namespace glint
