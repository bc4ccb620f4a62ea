/*
 * Runs the frames in the caller's own loop and ignores fast.
 */
#include "frame_loop.h"

namespace glint {

int runFrameLoop(bool, std::function<bool(int frame)> step, std::function<int()> end) {
    for (int frame = 1; step(frame); ++frame) {
    }
    return end();
}

} // namespace glint
