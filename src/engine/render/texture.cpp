/*
 * Keeps every live texture in one linked list, and turns images into GL textures that are bound
 * through the shared render-state cache. A load decodes into the shared pixel buffer. upload then
 * picks a power-of-two size and checks it with fits. When the sizes differ it pads the image
 * through the staging buffer, and send creates or refills the GL object. Before a GL texture
 * changes or is deleted, any quads in the current batch that use it are flushed. send always
 * leaves the texture cache reset.
 */
#include "texture.h"

#include "engine/images/image_buffer.h"
#include "quad_batch.h"
#include "render_state.h"
#include "texture_layout.h"
#include "engine/system/log.h"

namespace glint {

namespace {

// Ends of the list of live textures, linked through the prev and next members inherited from
// KObjectListable; liveCount is its length.
KTexture* head = nullptr;
KTexture* tail = nullptr;
int liveCount = 0;

// Only GL_RGBA counts as uncompressed; every other format is handled as S3TC blocks.
bool isCompressed(GLenum format) { return format != GL_RGBA; }

// Quads waiting in the batch show the pixels they were added with, and
// never outlive their texture.
void drawWaitingQuadsOf(const KTexture* texture) {
    // With no current batch, nothing is waiting.
    if (KQuadBatch* batch = KQuadBatch::current())
        batch->flushIfUses(texture);
}

// DXT1 has its own block size; any other compressed format uses the DXT5 size.
int blockBytesOf(GLenum format) {
    return format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT ? kDxt1BlockBytes : kDxt5BlockBytes;
}

} // namespace

// Appends at the tail, so the list runs in creation order.
KTexture::KTexture() {
    prev = tail;
    if (tail)
        tail->next = this;
    else
        head = this;
    tail = this;
    ++liveCount;
}

KTexture::~KTexture() {
    // Deletes the GL name, after flushing waiting quads, before the object leaves the list.
    release();
    // Unlinks in both directions, moving head or tail when this texture was an end; the casts are
    // needed because prev and next have the base type.
    if (prev)
        prev->next = next;
    else
        head = static_cast<KTexture*>(next);
    if (next)
        next->prev = prev;
    else
        tail = static_cast<KTexture*>(prev);
    --liveCount;
}

int KTexture::count() { return liveCount; }
KTexture* KTexture::first() { return head; }

void KTexture::releaseAll() {
    // Only the GL names go; the objects stay in the list with their image facts and can be
    // uploaded again.
    for (KTexture* texture = head; texture; texture = texture->nextTexture())
        texture->release();
}

bool KTexture::loadMemory(const char* path, const void* data, int32_t size) {
    // Released first, so a failed load leaves the texture with no GL name.
    release();
    KImageHandler* handler = imageHandlerForFormat(imageFormatForPath(path));
    if (!handler || !data || size < 0)
        return false;
    // The decoder writes into the shared imagePixelBuffer and fills info, which internalFormat
    // reads next.
    if (!handler->decode(data, static_cast<size_t>(size), &info, true))
        return false;
    // A texture size of 0 x 0 makes upload pick a square power of two from the larger side.
    return upload(imagePixelBuffer, info.width, info.height, 0, 0);
}

bool KTexture::createFromPixels(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t textureWidth,
                                uint32_t textureHeight, bool hasAlpha) {
    // The fourth fact marks the pixels as uncompressed, so internalFormat picks GL_RGBA.
    info = KImageInfo{width, height, hasAlpha, 1};
    return upload(pixels, width, height, textureWidth, textureHeight);
}

GLenum KTexture::internalFormat() const {
    if (info.isUncompressed)
        return GL_RGBA;
    // Compressed images take DXT5 when they have alpha, else DXT1.
    return info.hasAlpha ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
}

bool KTexture::fits(uint32_t width, uint32_t height, uint32_t texWidth, uint32_t texHeight, GLenum format) const {
    bool padded = width != texWidth || height != texHeight;
    // The staging buffer only matters when padding; for example, an uncompressed 512 x 512 texture
    // needs 512 * 512 * 4 = 1,048,576 bytes of it.
    std::size_t stagingNeed = isCompressed(format) ? compressedImageBytes(texWidth, texHeight, blockBytesOf(format))
                                                   : std::size_t{texWidth} * texHeight * 4;
    // An unknown driver limit (0) lets any size through.
    uint32_t limit = renderState.maxTextureSize > 0 ? static_cast<uint32_t>(renderState.maxTextureSize) : UINT32_MAX;
    if (width <= texWidth && height <= texHeight && texWidth <= limit && texHeight <= limit &&
        (!padded || stagingNeed <= sizeof textureStagingBuffer))
        return true;
    logMessage("OpenGL: texture of %ux%u for an image of %ux%u cannot be created, ERROR", texWidth, texHeight, width,
               height);
    return false;
}

bool KTexture::upload(const void* pixels, uint32_t width, uint32_t height, uint32_t texWidth, uint32_t texHeight) {
    // Sizes resolve like this: both 0 gives the power of two at or above the larger side, so 300 x
    // 200 becomes 512 x 512; a single 0 copies the other side, giving a square.
    if (texWidth == 0 && texHeight == 0)
        texWidth = texHeight = powerOfTwoAtLeast(width > height ? width : height);
    else if (texHeight == 0)
        texHeight = texWidth;
    else if (texWidth == 0)
        texWidth = texHeight;
    GLenum format = internalFormat();
    if (!pixels || !fits(width, height, texWidth, texHeight, format))
        return false;
    // Checked after fits, so a compressed texture without the entry point fails with its own log
    // line.
    if (isCompressed(format) && !renderState.compressedTexImage2D) {
        logMessage("OpenGL: compressed textures are not available, ERROR");
        return false;
    }
    const void* data = pixels;
    // Padding copies the image into the top-left of the staging buffer; an image that fits exactly
    // is sent from the caller's memory.
    if (width != texWidth || height != texHeight) {
        if (isCompressed(format))
            padBlocks(static_cast<const uint8_t*>(pixels), width, height, texWidth, texHeight, blockBytesOf(format),
                      reinterpret_cast<uint8_t*>(textureStagingBuffer));
        else
            padPixels(static_cast<const uint32_t*>(pixels), width, height, texWidth, texHeight, textureStagingBuffer);
        data = textureStagingBuffer;
    }
    send(data, texWidth, texHeight, format);
    return true;
}

void KTexture::send(const void* data, uint32_t texWidth, uint32_t texHeight, GLenum format) {
    // Flushes before the GL object changes, so waiting quads draw with the old pixels.
    drawWaitingQuadsOf(this);
    // The GL object is kept only when format and allocated size are unchanged; otherwise a new
    // name is made and the old one is deleted after the upload.
    bool reuse = glName >= 0 && glFormat == static_cast<int64_t>(format) && textureWidth == texWidth &&
                 textureHeight == texHeight;
    GLuint name = 0;
    if (reuse)
        name = static_cast<GLuint>(glName);
    else
        glGenTextures(1, &name);

    // The modelview matrix is saved and restored around the upload, and rows are read tightly
    // packed (alignment 1).
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    GLsizei w = static_cast<GLsizei>(texWidth), h = static_cast<GLsizei>(texHeight);
    // An uncompressed reuse refills the existing storage; compressed data is always sent whole,
    // with its byte size computed from the block count.
    if (!isCompressed(format) && reuse)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    else if (!isCompressed(format))
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    else
        renderState.compressedTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0,
                                         static_cast<GLsizei>(compressedImageBytes(texWidth, texHeight,
                                                                                   blockBytesOf(format))),
                                         data);
    glPopMatrix();

    // Only a replaced object is deleted; a reused one keeps its name.
    if (!reuse && glName >= 0) {
        GLuint old = static_cast<GLuint>(glName);
        glDeleteTextures(1, &old);
    }
    glName = name;
    glFormat = format;
    textureWidth = texWidth;
    textureHeight = texHeight;
    // Marked dirty so that filter and wrap are sent at the next bind; a new object starts with
    // GL's defaults.
    filterDirty = wrapDirty = true;
    // The bind above went around the cache, so texturing is switched off and the cache forgets
    // which texture is bound.
    glDisable(GL_TEXTURE_2D);
    forgetTextureState();
}

void KTexture::bind() {
    // Skips the GL bind when the cache records this name as already bound.
    if (glName != renderState.boundTexture) {
        // A texture without a GL name turns texturing off and records that nothing is bound.
        if (glName < 0) {
            glDisable(GL_TEXTURE_2D);
            renderState.enabledTarget = -1;
            renderState.boundTexture = -1;
            renderState.boundWidth = renderState.boundHeight = 1;
            return;
        }
        if (renderState.enabledTarget != GL_TEXTURE_2D) {
            glEnable(GL_TEXTURE_2D);
            renderState.enabledTarget = GL_TEXTURE_2D;
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glName));
        renderState.boundTexture = glName;
        // The cache keeps the allocated texture size, not the image size.
        renderState.boundWidth = static_cast<float>(textureWidth);
        renderState.boundHeight = static_cast<float>(textureHeight);
    }
    // Reached when the cache already records no texture; there is nothing to set.
    if (glName < 0)
        return;
    // Parameters apply to the bound texture, which at this point is this one.
    if (filterDirty) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    if (wrapDirty) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    filterDirty = wrapDirty = false;
}

void KTexture::release() {
    drawWaitingQuadsOf(this);
    if (glName >= 0) {
        // Unbinding and forgetting matter because GL may hand the deleted name to a later texture,
        // whose bind the cache would otherwise skip.
        if (renderState.boundTexture == glName) {
            glBindTexture(GL_TEXTURE_2D, 0);
            forgetTextureState();
        }
        GLuint name = static_cast<GLuint>(glName);
        glDeleteTextures(1, &name);
    }
    // info, filter and wrap stay, so the texture can be uploaded again.
    glName = -1;
    glFormat = -1;
    textureWidth = textureHeight = 1;
}

} // namespace glint
