// The gesture recogniser over traces of fingers: what each trace makes, in
// order, written as the handlers would be named.
#include "engine/window/gesture_recogniser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace glint {
namespace {

// One finger change: 'd'own, 'm'ove or 'u'p of a finger at a time.
struct Step {
    char change;
    int finger;
    float x, y;
    int64_t ms;
};

struct TraceCase {
    const char* name;
    std::vector<Step> trace;
    std::vector<std::string> gestures;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
    return text;
}

std::string describe(const KGesture& g) {
    static const char* const phases[] = {"", " begin", " change", " end"};
    static const char* const directions[] = {"", "up", "down", "left", "right"};
    const std::string phase = g.phase >= 0 && g.phase <= 3 ? phases[g.phase] : " ?";
    const std::string at = " " + number(g.x) + " " + number(g.y);
    switch (g.kind) {
    case K_GESTURE_TAP: return "tap" + at;
    case K_GESTURE_DOUBLE_TAP: return "double_tap" + at;
    case K_GESTURE_PAN: return "pan" + phase + at;
    case K_GESTURE_PINCH: return "pinch" + phase + " " + number(g.scale);
    case K_GESTURE_SWIPE: return std::string("swipe ") + (g.direction >= 1 && g.direction <= 4 ? directions[g.direction] : "?");
    case K_GESTURE_ROTATION: return "rotation" + phase + " " + number(g.angle);
    default: return "?";
    }
}

std::vector<std::string> play(KGestureRecogniser& recogniser, const std::vector<Step>& trace) {
    std::vector<std::string> made;
    for (const Step& s : trace) {
        KGestureRecogniser::Gestures gestures = s.change == 'd'   ? recogniser.fingerDown(s.finger, s.x, s.y, s.ms)
                                                : s.change == 'm' ? recogniser.fingerMove(s.finger, s.x, s.y, s.ms)
                                                                  : recogniser.fingerUp(s.finger, s.x, s.y, s.ms);
        for (const KGesture& g : gestures)
            made.push_back(describe(g));
    }
    return made;
}

// A tap of finger 0 at x, y from ms on.
std::vector<Step> tap(float x, float y, int64_t ms) { return {{'d', 0, x, y, ms}, {'u', 0, x, y, ms + 80}}; }

std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A straight stroke of finger 0 from (x1, y1) to (x2, y2) in three moves
// over ms milliseconds.
std::vector<Step> stroke(float x1, float y1, float x2, float y2, int64_t ms) {
    std::vector<Step> steps{{'d', 0, x1, y1, 0}};
    for (int i = 1; i <= 3; ++i)
        steps.push_back({'m', 0, x1 + (x2 - x1) * i / 3, y1 + (y2 - y1) * i / 3, ms * i / 3});
    steps.push_back({'u', 0, x2, y2, ms});
    return steps;
}

const TraceCase traceCases[] = {
    {"tap", {{'d', 0, 100, 100, 0}, {'m', 0, 105, 103, 40}, {'u', 0, 106, 104, 120}}, {"tap 106 104"}},
    {"slow_press_is_no_tap", {{'d', 0, 100, 100, 0}, {'u', 0, 100, 100, 400}}, {}},
    {"double_tap", join(tap(100, 100, 0), tap(110, 95, 300)), {"tap 100 100", "tap 110 95", "double_tap 110 95"}},
    // The third tap is the first of a new pair.
    {"triple_tap", join(join(tap(100, 100, 0), tap(100, 100, 200)), tap(100, 100, 400)),
     {"tap 100 100", "tap 100 100", "double_tap 100 100", "tap 100 100"}},
    {"taps_too_far_apart_in_time", join(tap(100, 100, 0), tap(100, 100, 500)), {"tap 100 100", "tap 100 100"}},
    {"taps_too_far_apart_in_space", join(tap(100, 100, 0), tap(150, 100, 200)), {"tap 100 100", "tap 150 100"}},
    // The slow stroke is no swipe; a tap right after a pan is no double tap.
    {"pan_then_tap",
     join(stroke(100, 100, 160, 100, 600), tap(160, 100, 700)),
     {"pan begin 120 100", "pan change 140 100", "pan change 160 100", "pan end 160 100", "tap 160 100"}},
    {"swipe_up", stroke(100, 200, 100, 100, 60),
     {"pan begin 100 166.67", "pan change 100 133.33", "pan change 100 100", "pan end 100 100", "swipe up"}},
    {"swipe_down", stroke(100, 100, 110, 200, 60),
     {"pan begin 103.33 133.33", "pan change 106.67 166.67", "pan change 110 200", "pan end 110 200", "swipe down"}},
    {"swipe_left", stroke(200, 100, 100, 100, 60),
     {"pan begin 166.67 100", "pan change 133.33 100", "pan change 100 100", "pan end 100 100", "swipe left"}},
    {"swipe_right", stroke(100, 100, 200, 90, 60),
     {"pan begin 133.33 96.67", "pan change 166.67 93.33", "pan change 200 90", "pan end 200 90", "swipe right"}},
    // Fast, but as far across as along: no direction.
    {"diagonal_stroke_is_no_swipe", stroke(100, 100, 190, 190, 60),
     {"pan begin 130 130", "pan change 160 160", "pan change 190 190", "pan end 190 190"}},
    {"pinch_out",
     {{'d', 0, 100, 100, 0}, {'d', 1, 200, 100, 10}, {'m', 1, 205, 100, 20}, {'m', 1, 225, 100, 30},
      {'m', 1, 226, 100, 40}, {'m', 1, 250, 100, 50}, {'u', 1, 250, 100, 60}, {'u', 0, 100, 100, 70}},
     {"pinch begin 1.25", "pinch change 1.5", "pinch end 1.5"}},
    {"pinch_in",
     {{'d', 0, 100, 100, 0}, {'d', 1, 200, 100, 10}, {'m', 0, 120, 100, 20}, {'m', 1, 170, 100, 30},
      {'u', 0, 120, 100, 40}, {'u', 1, 170, 100, 50}},
     {"pinch begin 0.8", "pinch change 0.5", "pinch end 0.5"}},
    // A whole turn and a quarter: the angle goes on past half a turn.
    {"rotation",
     {{'d', 0, 100, 100, 0}, {'d', 1, 140, 100, 10}, {'m', 1, 100, 140, 20}, {'m', 1, 60, 100, 30},
      {'m', 1, 100, 60, 40}, {'m', 1, 140, 100, 50}, {'m', 1, 100, 140, 60}, {'u', 0, 100, 100, 70},
      {'u', 1, 100, 140, 80}},
     {"rotation begin 90", "rotation change 180", "rotation change 270", "rotation change 360", "rotation change 450",
      "rotation end 450"}},
    {"rotation_counterclockwise",
     {{'d', 0, 100, 100, 0}, {'d', 1, 140, 100, 10}, {'m', 1, 100, 60, 20}, {'u', 1, 100, 60, 30},
      {'u', 0, 100, 100, 40}},
     {"rotation begin -90", "rotation end -90"}},
    // The pan ends where the first finger is; the pair takes over, and the
    // finger left after it makes nothing more.
    {"second_finger_during_a_pan",
     {{'d', 0, 100, 100, 0}, {'m', 0, 130, 100, 100}, {'d', 1, 230, 100, 200}, {'m', 1, 255, 100, 210},
      {'u', 1, 255, 100, 220}, {'m', 0, 200, 200, 230}, {'u', 0, 200, 200, 240}},
     {"pan begin 130 100", "pan end 130 100", "pinch begin 1.25", "pinch end 1.25"}},
    // Two fingers held still: no tap, no pinch, no rotation.
    {"two_fingers_resting",
     {{'d', 0, 100, 100, 0}, {'d', 1, 200, 100, 10}, {'m', 1, 201, 102, 20}, {'u', 1, 201, 102, 30},
      {'u', 0, 100, 100, 40}},
     {}},
    // Moves and lifts of fingers that never touched, and a touch of a
    // finger already down, change nothing.
    {"unknown_fingers_are_ignored",
     {{'m', 5, 10, 10, 0}, {'u', 5, 10, 10, 0}, {'d', 0, 100, 100, 0}, {'d', 0, 300, 300, 10},
      {'u', 0, 100, 100, 50}},
     {"tap 100 100"}},
};

class GestureTraceTest : public testing::TestWithParam<TraceCase> {};

TEST_P(GestureTraceTest, MakesTheGesturesOfItsTrace) {
    KGestureRecogniser recogniser;
    EXPECT_EQ(play(recogniser, GetParam().trace), GetParam().gestures);
}

INSTANTIATE_TEST_SUITE_P(Traces, GestureTraceTest, testing::ValuesIn(traceCases),
                         [](const testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

// Fingers taken away without their lifts (the window lost the focus): the
// running gesture ends, and the next touch starts afresh.
TEST(GestureRecogniser, LiftingEveryFingerEndsWhatRuns) {
    KGestureRecogniser recogniser;
    play(recogniser, {{'d', 0, 100, 100, 0}, {'m', 0, 150, 100, 100}});
    std::vector<std::string> ended;
    for (const KGesture& g : recogniser.liftAll())
        ended.push_back(describe(g));
    EXPECT_EQ(ended, std::vector<std::string>{"pan end 150 100"});
    EXPECT_EQ(play(recogniser, tap(10, 10, 200)), std::vector<std::string>{"tap 10 10"});
}

} // namespace
} // namespace glint
