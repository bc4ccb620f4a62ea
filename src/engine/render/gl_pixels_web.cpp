// In either GL route this file sees WebGL's own headers (gl_web.h without
// its renames), so that its calls reach WebGL under their names.
#define GLINT_GL_WEB_LAYER
#include "gl_web.h"

#include <SDL.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace glint {

namespace {

// Shared by the BGRA swap and the DXT decoder. The pointer either one returns is good only until
// the next conversion, and each caller hands it straight to GL.
std::vector<uint8_t> scratch; // pixels converted for the call at hand

// Asked once per context: a window opened again has a new one.
bool browserHasS3tc() {
    // The context the cached answer belongs to; 0 until the first call that has a context.
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE asked = 0;
    static bool s3tc = false;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context != asked) {
        asked = context;
        // Enabling the extension is what lets WebGL accept the S3TC formats, so it is enabled, not
        // merely queried, for each new context.
        s3tc = emscripten_webgl_enable_extension(context, "WEBGL_compressed_texture_s3tc");
    }
    return s3tc;
}

// B, G, R, A bytes (a little-endian 8_8_8_8_REV word) to R, G, B, A.
const void* swappedRedBlue(const void* pixels, size_t count) {
    // A null upload, which only sets aside storage, stays null, so no bytes are read.
    if (!pixels)
        return nullptr;
    scratch.resize(count * 4);
    const auto* from = static_cast<const uint8_t*>(pixels);
    uint8_t* to = scratch.data();
    // Bytes 0 and 2 trade places while green and alpha stay. A pixel stored as B=10, G=20, R=30,
    // A=255 comes out 30, 20, 10, 255.
    for (size_t i = 0; i < count * 4; i += 4) {
        to[i] = from[i + 2], to[i + 1] = from[i + 1], to[i + 2] = from[i], to[i + 3] = from[i + 3];
    }
    return to;
}

bool isBgra(GLenum format, GLenum type) { return format == GL_BGRA && type == GL_UNSIGNED_INT_8_8_8_8_REV; }

// S3TC decoding as the extension defines it: 5:6:5 end colours widened by
// repeating their high bits, two colours between them (or, in a DXT1 block
// whose first colour is not the larger, one between and black).
struct Rgb {
    int r, g, b;
};

Rgb widen(uint16_t c) {
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits maps the full 5- or 6-bit range onto 0..255. Red 31 gives 248|7 =
    // 255, red 16 gives 128|4 = 132, and green 63 gives 252|3 = 255.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

void decodeColorBlock(const uint8_t* block, bool fourColorsAlways, uint8_t* rgba, int pitch) {
    uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8), c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    Rgb a = widen(c0), b = widen(c1), colors[4] = {a, b, {}, {}};
    // The comparison is made on the packed 5:6:5 words, not on the widened colours; DXT5 skips it.
    if (c0 > c1 || fourColorsAlways) {
        colors[2] = {(2 * a.r + b.r) / 3, (2 * a.g + b.g) / 3, (2 * a.b + b.b) / 3};
        colors[3] = {(a.r + 2 * b.r) / 3, (a.g + 2 * b.g) / 3, (a.b + 2 * b.b) / 3};
    } else {
        colors[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
        colors[3] = {0, 0, 0};
    }
    // Two bits per texel, row by row from the lowest bit: texel (x=1, y=2) is number 9 and reads
    // bits 18 and 19.
    uint32_t bits = static_cast<uint32_t>(block[4] | block[5] << 8 | block[6] << 16) | uint32_t{block[7]} << 24;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgb& c = colors[(bits >> (2 * (y * 4 + x))) & 3];
            uint8_t* pixel = rgba + y * pitch + x * 4;
            pixel[0] = static_cast<uint8_t>(c.r), pixel[1] = static_cast<uint8_t>(c.g);
            // Alpha is opaque here; a DXT5 alpha block overwrites byte 3 afterwards.
            pixel[2] = static_cast<uint8_t>(c.b), pixel[3] = 255;
        }
}

void decodeAlphaBlock(const uint8_t* block, uint8_t* rgba, int pitch) {
    int a0 = block[0], a1 = block[1], alphas[8] = {a0, a1};
    for (int i = 1; i < 7; ++i)
        alphas[i + 1] = a0 > a1 ? ((7 - i) * a0 + i * a1) / 7 : i < 5 ? ((5 - i) * a0 + i * a1) / 5 : i == 5 ? 0 : 255;
    uint64_t bits = 0;
    // 48 bits of 3-bit indices, little-endian; texel 15 reads bits 45 to 47.
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t{block[2 + i]} << (8 * i);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba[y * pitch + x * 4 + 3] = static_cast<uint8_t>(alphas[(bits >> (3 * (y * 4 + x))) & 7]);
}

// Whole blocks only: the renderer pads its compressed images to them.
const void* decodedDxt(GLenum format, GLsizei width, GLsizei height, const void* data) {
    const bool dxt5 = format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    // A DXT5 block is 8 alpha bytes followed by an 8-byte colour block; a DXT1 block is the colour
    // block alone.
    const int blockBytes = dxt5 ? 16 : 8, pitch = width * 4;
    // Zero-filled, so texels outside whole blocks stay transparent black, such as the last two
    // columns of an image 6 wide.
    scratch.assign(static_cast<size_t>(width) * height * 4, 0);
    const auto* block = static_cast<const uint8_t*>(data);
    for (int y = 0; y + 4 <= height; y += 4)
        for (int x = 0; x + 4 <= width; x += 4, block += blockBytes) {
            uint8_t* corner = scratch.data() + y * pitch + x * 4;
            // Colour is decoded first because it writes alpha 255, which the alpha block then
            // replaces.
            decodeColorBlock(block + (dxt5 ? 8 : 0), dxt5, corner, pitch);
            if (dxt5)
                decodeAlphaBlock(block, corner, pitch);
        }
    return scratch.data();
}

// Holds the text glintGetString returns for GL_VERSION; that pointer stays valid until the next
// such query.
std::string versionText;

#ifdef GLINT_WEB_GL_EMULATION
constexpr const char* kVersionPrefix = "1.5 emscripten's emulation on ";
#else
constexpr const char* kVersionPrefix = "1.5 glint layer on ";
#endif

} // namespace

} // namespace glint

using namespace glint;

extern "C" {

void glintTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                     GLenum format, GLenum type, const void* pixels) {
    if (isBgra(format, type)) {
        pixels = swappedRedBlue(pixels, static_cast<size_t>(width) * height);
        // WebGL 1 needs the internal format to equal the format, so both become RGBA.
        internalFormat = format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    }
    glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glintTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                        GLenum type, const void* pixels) {
    if (isBgra(format, type)) {
        pixels = swappedRedBlue(pixels, static_cast<size_t>(width) * height);
        format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    }
    glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

void glintCompressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height, GLint border,
                               GLsizei size, const void* data) {
    // With the extension, the compressed data goes through unchanged. Without it, the blocks are
    // decoded on the CPU and uploaded as RGBA, and the size argument goes unused.
    if (browserHasS3tc()) {
        glCompressedTexImage2D(target, level, format, width, height, border, size, data);
        return;
    }
    glTexImage2D(target, level, GL_RGBA, width, height, border, GL_RGBA, GL_UNSIGNED_BYTE,
                 decodedDxt(format, width, height, data));
}

void glintTexParameteri(GLenum target, GLenum name, GLint value) {
    // Only the value is compared, whatever the parameter name; WebGL has no GL_CLAMP wrap mode.
    if (value == GL_CLAMP)
        value = GL_CLAMP_TO_EDGE;
    glTexParameteri(target, name, value);
}

void glintReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    if (!isBgra(format, type)) {
        glReadPixels(x, y, width, height, format, type, pixels);
        return;
    }
    // Reads RGBA straight into the caller's buffer, then swaps red and blue in place, so no
    // scratch is needed.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    auto* bytes = static_cast<uint8_t*>(pixels);
    for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; i += 4)
        std::swap(bytes[i], bytes[i + 2]);
}

const GLubyte* glintGetString(GLenum name) {
    const GLubyte* text = glGetString(name);
    if (name != GL_VERSION)
        return text;
    // The 1.5 prefix is the version the renderer sees; a null GL string is reported as WebGL.
    versionText = std::string(kVersionPrefix) + (text ? reinterpret_cast<const char*>(text) : "WebGL");
    return reinterpret_cast<const GLubyte*>(versionText.c_str());
}

void* glintGetProcAddress(const char* name) {
    const std::string wanted = name ? name : "";
    // Both names give the decoding entry point, so code that fetches it by name still falls back
    // to decoding when S3TC is missing.
    if (wanted == "glCompressedTexImage2D" || wanted == "glCompressedTexImage2DARB")
        return reinterpret_cast<void*>(glintCompressedTexImage2D);
    return SDL_GL_GetProcAddress(name);
}

} // extern "C"
