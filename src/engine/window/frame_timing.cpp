/*
 * Paces frames to a frame-rate cap and keeps a running average of frame times. endFrame sleeps in
 * 1 ms steps on the given clock until the period is over, then records the measured time into a
 * fixed history. reset forgets the previous frame, so the next frame is neither paced nor timed;
 * clear also empties the history.
 */
#include "frame_timing.h"

#include <algorithm>

namespace glint {

void FrameTiming::reset() {
    previous_ = -1;
    remainder_ = 0;
}

void FrameTiming::clear() {
    reset();
    std::fill(history_, history_ + kHistorySize, 0.0);
    length_ = 0;
    average_ = 0;
}

double FrameTiming::endFrame(int maxFrameRate, FrameClock& clock) {
    int64_t now = clock.nowMs();
    if (maxFrameRate > 0 && previous_ >= 0) {
        float period = 1000.0f / static_cast<float>(maxFrameRate);
        // With a cap of 60 the period is 16.67 ms. A frame that took 17 ms leaves a remainder of
        // -0.33, so the next target is 16.33 ms.
        float target = remainder_ + period;
        int64_t elapsed = std::max<int64_t>(now - previous_, 1);
        while (static_cast<float>(elapsed) < target) {
            clock.sleepOneMs();
            now = clock.nowMs();
            elapsed = std::max<int64_t>(now - previous_, 1);
        }
        // Carrying the overshoot keeps the average rate at the cap.
        remainder_ = period - static_cast<float>(elapsed) + remainder_;
    }
    // The first frame after reset measures 0. Later frames are clamped to 0..kMaxFrameTimeMs, so a
    // stall does not produce one huge step.
    double frameTime = previous_ >= 0 ? std::clamp(static_cast<double>(now - previous_), 0.0, kMaxFrameTimeMs) : 0.0;
    previous_ = now;
    record(frameTime);
    return frameTime;
}

void FrameTiming::record(double frameTime) {
    // Shifts the history one place left, so the newest time sits last.
    std::copy(history_ + 1, history_ + kHistorySize, history_);
    history_[kHistorySize - 1] = frameTime;
    length_ = std::min(length_ + 1, kHistorySize);
    double sum = 0;
    // Only the last length_ entries are averaged, so a history that is not yet full is not pulled
    // down by zeros. For example, 16, 17 and 18 average 17.
    for (int i = kHistorySize - length_; i < kHistorySize; ++i)
        sum += history_[i];
    average_ = sum / length_;
}

} // namespace glint
