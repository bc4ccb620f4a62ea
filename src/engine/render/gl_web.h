// The part of fixed-function GL 1.5 that the renderer uses, on WebGL 1 (an
// OpenGL ES 2 without client-side arrays or a matrix stack): matrices,
// vertex, texture coordinate and colour arrays from a buffer object, 2D
// textures modulated by the vertex colour, blending and scissors. One
// shader program draws it all; pixel formats are gl_pixels_web.h's.
//
// Each call below keeps its GL name in the code that uses it; the name
// turns into the layer's function here.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_SMOOTH 0x1D01
#define GL_LIGHTING 0x0B50
#define GL_PERSPECTIVE_CORRECTION_HINT 0x0C50
#define GL_FRAGMENT_PROGRAM_ARB 0x8804
#define GL_TEXTURE_RECTANGLE_ARB 0x84F5
#define GL_VERTEX_ARRAY 0x8074
#define GL_COLOR_ARRAY 0x8076
#define GL_TEXTURE_COORD_ARRAY 0x8078
#define GL_CLAMP 0x2900
#ifndef GL_COMPRESSED_RGB_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGB_S3TC_DXT1_EXT 0x83F0
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

extern "C" {
void glintMatrixMode(GLenum mode);
void glintLoadIdentity();
void glintOrtho(double left, double right, double bottom, double top, double nearZ, double farZ);
void glintTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glintRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z);
void glintScalef(GLfloat x, GLfloat y, GLfloat z);
void glintPushMatrix();
void glintPopMatrix();
void glintShadeModel(GLenum mode);
void glintHint(GLenum target, GLenum mode);
void glintEnable(GLenum capability);
void glintDisable(GLenum capability);
void glintEnableClientState(GLenum array);
void glintDisableClientState(GLenum array);
void glintVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glintTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glintColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void glintColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glintDrawArrays(GLenum mode, GLint first, GLsizei count);
void glintDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices);
}

#include "gl_pixels_web.h"

// The layer's own files call the WebGL functions under their names.
#ifndef GLINT_GL_WEB_LAYER
#define glMatrixMode glintMatrixMode
#define glLoadIdentity glintLoadIdentity
#define glOrtho glintOrtho
#define glTranslatef glintTranslatef
#define glRotatef glintRotatef
#define glScalef glintScalef
#define glPushMatrix glintPushMatrix
#define glPopMatrix glintPopMatrix
#define glShadeModel glintShadeModel
#define glHint glintHint
#define glEnable glintEnable
#define glDisable glintDisable
#define glEnableClientState glintEnableClientState
#define glDisableClientState glintDisableClientState
#define glVertexPointer glintVertexPointer
#define glTexCoordPointer glintTexCoordPointer
#define glColorPointer glintColorPointer
#define glColor4f glintColor4f
#define glDrawArrays glintDrawArrays
#define glDrawRangeElements glintDrawRangeElements
#endif
