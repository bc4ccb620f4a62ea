// What WebGL 1 lacks of the GL 1.5 textures and read-backs the renderer
// asks for, whichever way its fixed-function calls reach WebGL (our layer,
// gl_web.h, or emscripten's legacy GL emulation, which passes pixels on as
// they come): BGRA pixels are swapped to RGBA, DXT textures are decoded
// when the browser has no S3TC, GL_CLAMP becomes clamp to edge, the version
// reads 1.5 and SDL_GL_GetProcAddress hands out the compressed-texture
// entry point that decodes.
//
// The GL types and enums come from the header that includes this one.
#pragma once

extern "C" {
void glintTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                     GLenum format, GLenum type, const void* pixels);
void glintTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                        GLenum type, const void* pixels);
void glintCompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border,
                               GLsizei size, const void* data);
void glintTexParameteri(GLenum target, GLenum name, GLint value);
void glintReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
const GLubyte* glintGetString(GLenum name);
void* glintGetProcAddress(const char* name);
}

// The layer's own files call the WebGL functions under their names.
#ifndef GLINT_GL_WEB_LAYER
#define glTexImage2D glintTexImage2D
#define glTexSubImage2D glintTexSubImage2D
#define glCompressedTexImage2D glintCompressedTexImage2D
#define glTexParameteri glintTexParameteri
#define glReadPixels glintReadPixels
#define glGetString glintGetString
#define SDL_GL_GetProcAddress glintGetProcAddress
#endif
