/*
 * A single global flag, off at start, switching resource tracing on and off.
 */
#include "resource.h"

namespace glint {

namespace {
bool traceResources = false;
} // namespace

bool resourceTraceEnabled() { return traceResources; }
void setResourceTrace(bool enabled) { traceResources = enabled; }

} // namespace glint
