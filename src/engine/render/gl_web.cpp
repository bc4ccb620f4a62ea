/*
 * Emulates, on top of WebGL 1, the fixed-function calls the renderer makes, using one shader
 * program. The state calls (matrix mode and stacks, client array pointers, the current colour,
 * texturing) only record their values in the single Layer, and nothing reaches WebGL until a draw.
 * Each draw goes through prepareDraw. It makes the program for the current context if needed,
 * uploads projection times modelview and the textured flag, and points attributes 0 to 2 at the
 * recorded arrays. The arrays must come from a bound buffer object; a draw without one is skipped.
 */
#define GLINT_GL_WEB_LAYER
#include "gl_web.h"

#include "engine/system/log.h"

#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <vector>

namespace glint {

namespace {

using Matrix = std::array<float, 16>; // column-major, as GL keeps them

// Column-major identity. Every matrix stack starts with one and never drops below it.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// These are fixed attribute slots, bound before linking, so an array's index and its attribute
// location are the same number.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

struct ArrayPointer {
    bool enabled = false;
    // GL's defaults for a pointer that was never set: four floats, tightly packed.
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

// The fixed-function state the layer keeps for the context.
struct Layer {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0; // the one the program below belongs to
    GLuint program = 0;
    GLint matrixUniform = -1, texturedUniform = -1;
    // Each stack's back() is its current matrix.
    std::vector<Matrix> projection{kIdentity}, modelview{kIdentity};
    GLenum matrixMode = GL_MODELVIEW;
    bool texturing = false;
    ArrayPointer arrays[3];
    GLfloat color[4] = {1, 1, 1, 1};
    // Keeps the client-memory error to one log line for the whole run.
    bool clientArraysLogged = false;
};

Layer layer;

// Positions are 2D: only x and y of each vertex are used, with z always 0 and w 1.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
attribute vec4 color;
uniform mat4 matrix;
varying vec2 fragmentTexCoord;
varying vec4 fragmentColor;
void main() {
    fragmentTexCoord = texCoord;
    fragmentColor = color;
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
)";

// GL_MODULATE: the texture's colour times the vertex colour.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D image;
uniform float textured;
varying vec2 fragmentTexCoord;
varying vec4 fragmentColor;
void main() {
    vec4 texel = textured > 0.5 ? texture2D(image, fragmentTexCoord) : vec4(1.0);
    gl_FragColor = fragmentColor * texel;
}
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed compile is logged and the shader is still returned; the link check in ensureProgram
    // then reports the program too.
    if (!ok) {
        char text[512] = "";
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        logMessage("OpenGL: the layer's shader does not compile: %s, ERROR", text);
    }
    return shader;
}

// A new context (a window opened again) needs the program made anew.
void ensureProgram() {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    // The handle check also catches a program made for a context that has since been replaced,
    // where the old program name means nothing.
    if (layer.program && layer.context == context)
        return;
    layer.context = context;
    GLuint program = glCreateProgram();
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader), fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations must be bound before glLinkProgram to take effect.
    glBindAttribLocation(program, kPosition, "position");
    glBindAttribLocation(program, kTexCoord, "texCoord");
    glBindAttribLocation(program, kColor, "color");
    glLinkProgram(program);
    // Deleting after linking only flags the shaders; they are freed with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        logMessage("OpenGL: the layer's shader program does not link, ERROR");
    layer.program = program;
    layer.matrixUniform = glGetUniformLocation(program, "matrix");
    layer.texturedUniform = glGetUniformLocation(program, "textured");
    // glUniform1i sets the uniform of the program in use, so the program is bound first. The
    // sampler stays on texture unit 0 for the program's life.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
}

Matrix& current() {
    return layer.matrixMode == GL_PROJECTION ? layer.projection.back() : layer.modelview.back();
}

std::vector<Matrix>& currentStack() {
    return layer.matrixMode == GL_PROJECTION ? layer.projection : layer.modelview;
}

// Returns a times b in column-major order: element (row, column) is that row of a dotted with that
// column of b.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    return product;
}

// Multiplies on the right, as GL does, so the call made last is applied to vertices first.
// Translate followed by scale therefore scales a vertex before moving it.
void multiplyCurrent(const Matrix& by) { current() = multiply(current(), by); }

ArrayPointer* arrayFor(GLenum array) {
    switch (array) {
    case GL_VERTEX_ARRAY: return &layer.arrays[kPosition];
    case GL_TEXTURE_COORD_ARRAY: return &layer.arrays[kTexCoord];
    case GL_COLOR_ARRAY: return &layer.arrays[kColor];
    default: return nullptr;
    }
}

void setPointer(Attribute attribute, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    ArrayPointer& array = layer.arrays[attribute];
    array.size = size, array.type = type, array.stride = stride, array.pointer = pointer;
}

// WebGL draws from buffer objects only; the renderer always has them here
// (the version reads 1.5), so client memory is refused once, loudly.
bool prepareDraw() {
    // The program is checked first so that a draw on a new context has its uniforms.
    ensureProgram();
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    if (!arrayBuffer) {
        if (!layer.clientArraysLogged)
            logMessage("OpenGL: drawing from client memory is not possible on WebGL, ERROR");
        layer.clientArraysLogged = true;
        return false;
    }
    glUseProgram(layer.program);
    // Vertices are transformed by projection times modelview, computed once per draw.
    Matrix matrix = multiply(layer.projection.back(), layer.modelview.back());
    glUniformMatrix4fv(layer.matrixUniform, 1, GL_FALSE, matrix.data());
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    // Texturing counts only while it is enabled and a texture is bound; otherwise the shader uses
    // white texels.
    glUniform1f(layer.texturedUniform, layer.texturing && boundTexture ? 1.0f : 0.0f);
    for (GLuint index = 0; index < 3; ++index) {
        const ArrayPointer& array = layer.arrays[index];
        if (array.enabled) {
            glEnableVertexAttribArray(index);
            // Non-float types are normalized, so unsigned byte colours reach the shader as 0..1.
            glVertexAttribPointer(index, array.size, array.type, array.type != GL_FLOAT, array.stride, array.pointer);
        } else {
            glDisableVertexAttribArray(index);
        }
    }
    if (!layer.arrays[kColor].enabled)
        glVertexAttrib4fv(kColor, layer.color);
    if (!layer.arrays[kTexCoord].enabled)
        glVertexAttrib4f(kTexCoord, 0, 0, 0, 1);
    return true;
}

} // namespace

} // namespace glint

using namespace glint;

extern "C" {

// Any mode other than GL_PROJECTION selects the modelview stack.
void glintMatrixMode(GLenum mode) { layer.matrixMode = mode; }

void glintLoadIdentity() { current() = kIdentity; }

void glintOrtho(double left, double right, double bottom, double top, double nearZ, double farZ) {
    Matrix ortho = kIdentity;
    // Example: left 0 and right 800 give ortho[0] = 0.0025 and ortho[12] = -1, so x = 0 maps to -1
    // and x = 800 to 1.
    ortho[0] = static_cast<float>(2 / (right - left));
    ortho[5] = static_cast<float>(2 / (top - bottom));
    ortho[10] = static_cast<float>(-2 / (farZ - nearZ));
    ortho[12] = static_cast<float>(-(right + left) / (right - left));
    ortho[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    ortho[14] = static_cast<float>(-(farZ + nearZ) / (farZ - nearZ));
    multiplyCurrent(ortho);
}

void glintTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix move = kIdentity;
    move[12] = x, move[13] = y, move[14] = z;
    multiplyCurrent(move);
}

void glintRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis leaves the matrix unchanged; any other axis is normalized first.
    if (length == 0)
        return;
    x /= length, y /= length, z /= length;
    float radians = degrees * static_cast<float>(M_PI / 180), c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    // Column-major rotation about a unit axis: axis (0, 0, 1) with 90 degrees takes x to y.
    Matrix turn = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0, t * x * y - s * z, t * y * y + c,
                   t * y * z + s * x, 0,                 t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
                   0,                 0,                 0,                 1};
    multiplyCurrent(turn);
}

void glintScalef(GLfloat x, GLfloat y, GLfloat z) {
    Matrix scale = kIdentity;
    scale[0] = x, scale[5] = y, scale[10] = z;
    multiplyCurrent(scale);
}

// Pushes a copy of the top, so later changes alter the copy and a pop restores the original.
void glintPushMatrix() { currentStack().push_back(current()); }

void glintPopMatrix() {
    // The last matrix of a stack is never popped, so current() always has one.
    if (currentStack().size() > 1)
        currentStack().pop_back();
}

// Colours are always interpolated by the varyings, so the shade model has nothing to set.
void glintShadeModel(GLenum) {}

void glintHint(GLenum, GLenum) {}

// Texturing is the shader's choice; lighting and the desktop's other
// targets do not exist here.
void glintEnable(GLenum capability) {
    // Enabling depth test or face culling is not passed on; only their disabling reaches WebGL.
    if (capability == GL_TEXTURE_2D)
        layer.texturing = true;
    else if (capability == GL_BLEND || capability == GL_SCISSOR_TEST)
        glEnable(capability);
}

void glintDisable(GLenum capability) {
    if (capability == GL_TEXTURE_2D)
        layer.texturing = false;
    else if (capability == GL_BLEND || capability == GL_SCISSOR_TEST || capability == GL_DEPTH_TEST ||
             capability == GL_CULL_FACE)
        glDisable(capability);
}

// Arrays other than the three known ones are ignored.
void glintEnableClientState(GLenum array) {
    if (ArrayPointer* pointer = arrayFor(array))
        pointer->enabled = true;
}

void glintDisableClientState(GLenum array) {
    if (ArrayPointer* pointer = arrayFor(array))
        pointer->enabled = false;
}

// With a buffer bound, pointer is an offset into it. It is only recorded here and read at the next
// draw.
void glintVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    setPointer(kPosition, size, type, stride, pointer);
}

void glintTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    setPointer(kTexCoord, size, type, stride, pointer);
}

void glintColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    setPointer(kColor, size, type, stride, pointer);
}

void glintColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    layer.color[0] = red, layer.color[1] = green, layer.color[2] = blue, layer.color[3] = alpha;
}

// Nothing is drawn when prepareDraw refuses client memory.
void glintDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (prepareDraw())
        glDrawArrays(mode, first, count);
}

// WebGL 1 has no range form, so start and end are dropped; indices is an offset into the bound
// element buffer.
void glintDrawRangeElements(GLenum mode, GLuint, GLuint, GLsizei count, GLenum type, const void* indices) {
    if (prepareDraw())
        glDrawElements(mode, count, type, indices);
}

} // extern "C"
