/*
 * Reads a texture's file through the resource layer into a temporary buffer, passes it to
 * loadMemory, then frees the buffer.
 */
#include "texture.h"

#include "engine/resources/resource.h"

namespace glint {

bool KTexture::loadFile(const char* path, int mode) {
    // Mode 2 reaches loadMemory with no data, which releases the texture and fails.
    if (mode == 2)
        return loadMemory(path, nullptr, 0);
    if (mode < 0 || mode > 2)
        return false;
    char* data = nullptr;
    int32_t size = 0;
    if (!resourceLoadFile(path, &data, &size))
        return false;
    bool loaded = loadMemory(path, data, size);
    delete[] data;
    return loaded;
}

} // namespace glint
