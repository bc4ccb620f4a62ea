/*
 * Holds the texture staging buffer and the size arithmetic for textures: power-of-two sizes, byte
 * counts of 4x4-block images, and copies that place an image in the top-left of a larger texture.
 * Uncompressed copies work in 32-bit pixels, block copies in rows of blocks. Both zero only a
 * narrow band next to the image.
 */
#include "texture_layout.h"

#include <algorithm>
#include <cstring>

namespace glint {

uint32_t textureStagingBuffer[kTextureStagingWords];

namespace {

// At most this many pixels to the right of each row are zeroed.
constexpr uint32_t kMaxRowPadding = 16;

// A block covers 4 pixels each way, rounding up: 5 pixels take 2 blocks.
uint32_t blocksFor(uint32_t pixels) { return (pixels + 3) / 4; }

} // namespace

uint32_t powerOfTwoAtLeast(uint32_t size) {
    uint32_t power = 1;
    // Doubles until it reaches size, stopping at 2^31 so the shift cannot overflow: 0 or 1 give 1,
    // and 300 gives 512.
    while (power < size && power < (1u << 31))
        power <<= 1;
    return power;
}

std::size_t compressedImageBytes(uint32_t width, uint32_t height, int blockBytes) {
    // For example, 10 x 6 pixels are 3 x 2 blocks, so 6 * blockBytes bytes.
    return std::size_t{blocksFor(width)} * blocksFor(height) * static_cast<std::size_t>(blockBytes);
}

void padPixels(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t textureWidth, uint32_t textureHeight,
               uint32_t* destination) {
    // For example, a 300-pixel row in a 512-wide texture gets 16 zero pixels after it.
    uint32_t padding = std::min(textureWidth - width, kMaxRowPadding);
    for (uint32_t y = 0; y < height; ++y) {
        // Destination rows are textureWidth pixels apart.
        uint32_t* row = destination + std::size_t{y} * textureWidth;
        std::memcpy(row, pixels + std::size_t{y} * width, std::size_t{width} * 4);
        std::fill_n(row + width, padding, 0u);
    }
    // One zero row goes below the image when there is room for it.
    if (height < textureHeight)
        std::fill_n(destination + std::size_t{height} * textureWidth, textureWidth, 0u);
}

void padBlocks(const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t textureWidth, uint32_t textureHeight,
               int blockBytes, uint8_t* destination) {
    std::size_t block = static_cast<std::size_t>(blockBytes);
    std::size_t rowBytes = blocksFor(width) * block;
    std::size_t textureRowBytes = blocksFor(textureWidth) * block;
    // A narrower image gets one zero block after each block row; a shorter one gets one zero block
    // row below.
    bool narrower = blocksFor(width) < blocksFor(textureWidth);
    uint32_t rows = blocksFor(height);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = destination + y * textureRowBytes;
        std::memcpy(row, blocks + y * rowBytes, rowBytes);
        if (narrower)
            std::memset(row + rowBytes, 0, block);
    }
    if (rows < blocksFor(textureHeight))
        std::memset(destination + rows * textureRowBytes, 0, textureRowBytes);
}

} // namespace glint
