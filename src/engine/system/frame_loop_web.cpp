#include "frame_loop.h"

#include <emscripten.h>

namespace glint {

namespace {

struct Loop {
    std::function<bool(int)> step;
    std::function<int()> end;
    int frame = 0;
};

Loop loop;

void browserFrame() {
    if (loop.step(++loop.frame))
        return;
    emscripten_cancel_main_loop();
    // A forced exit ends the runtime even with the page's callbacks (the
    // main loop, fetches) still registered, and runs Module.onExit.
    emscripten_force_exit(loop.end());
}

} // namespace

int runFrameLoop(bool fast, std::function<bool(int frame)> step, std::function<int()> end) {
    loop = Loop{std::move(step), std::move(end), 0};
    emscripten_set_main_loop(browserFrame, 0, 0);
    if (fast)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // Leaves main without unwinding it: what main holds stays for the frames.
    emscripten_exit_with_live_runtime();
    return 0;
}

} // namespace glint
