/*
 * Holds a single namespace-level flag saying whether the cursor is drawn.
 */
#include "cursor_mode.h"

namespace glint {

namespace {

bool drawnCursor = false;

} // namespace

void setDrawnCursorMode(bool on) { drawnCursor = on; }
bool drawnCursorMode() { return drawnCursor; }

} // namespace glint
