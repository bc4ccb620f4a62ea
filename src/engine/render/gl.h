// The OpenGL headers of the fixed-function renderer (1.x with the 1.2 pixel
// formats and the S3TC enums). In a page the renderer's subset of that GL
// is our own layer over WebGL (gl_web.h).
#pragma once

#ifdef __EMSCRIPTEN__
#include "engine/render/gl_web.h"
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif
