// Who calls the frames. On the desktop the program's own loop does; in a
// page the browser does (one call a display frame), and a program there
// cannot wait inside a frame or keep the browser from drawing.
#pragma once

#include <functional>

namespace glint {

// Calls step(1), step(2), ... until a step returns false, then end(), whose
// value is the program's status. On the desktop that value is returned. In
// a page the browser calls the steps - one a display frame, or, when fast,
// one after another as quickly as the page allows (a run on a virtual
// clock) - so this call never returns: the program exits with the status.
int runFrameLoop(bool fast, std::function<bool(int frame)> step, std::function<int()> end);

} // namespace glint
