// The OpenGL headers of the fixed-function renderer (1.x with the 1.2 pixel
// formats and the S3TC enums). In a page the renderer's subset of that GL
// goes through emscripten's legacy GL emulation, or with GLINT_WEB_GL=layer
// through our own layer over WebGL (gl_web.h); either way the pixel formats
// WebGL lacks are gl_pixels_web.h's.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(GLINT_WEB_GL_EMULATION)
#include "gl_web.h"
#else
#include <GL/gl.h>
#include <GL/glext.h>
#ifdef __EMSCRIPTEN__
#include "gl_pixels_web.h"
#endif
#endif
