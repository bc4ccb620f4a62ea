/*
 * Decodes the first image of a GIF onto a canvas the size of the logical screen, grown if needed
 * to hold the image rectangle. decode reads the header and the global colour table, then findImage
 * skips extensions up to the image descriptor. readColorTable applies any local table over
 * palette_. The canvas is then filled with the background colour, and lzw_ streams pixels into it
 * through a GifRaster.
 */
#include "image_gif.h"

#include "image_buffer.h"
#include "engine/system/log.h"

#include <algorithm>

namespace glint {

namespace {

bool tooShort() {
    logMessage("GIF: file is too short, ERROR");
    return false;
}

} // namespace

// A colour table of R, G, B triples replaces the palette entries it covers.
bool KImageHandlerGif::readColorTable(const ImageBytes& bytes, size_t& pos, uint8_t flags) {
    if (!(flags & 0x80))
        return true;
    // Entries are 2 << size, so size 0 gives 2 entries and size 7 gives 256.
    size_t entries = size_t{2} << (flags & 7);
    if (!bytes.has(pos, entries * 3))
        return tooShort();
    for (size_t i = 0; i < entries; ++i, pos += 3)
        palette_[i] = opaquePixel(bytes.u8(pos), bytes.u8(pos + 1), bytes.u8(pos + 2));
    return true;
}

// Skips extensions up to the first image descriptor and moves pos past its ",".
bool KImageHandlerGif::findImage(const ImageBytes& bytes, size_t& pos) {
    while (bytes.has(pos, 1)) {
        uint8_t block = bytes.u8(pos++);
        if (block == ',')
            return true;
        if (block == ';') {
            logMessage("GIF: no image in file, ERROR");
            return false;
        }
        if (block != '!') {
            logMessage("GIF: unknown block 0x%02x, ERROR", block);
            return false;
        }
        ++pos; // the label; every extension, graphic control included, is a chain of sub-blocks
        while (bytes.has(pos, 1)) {
            uint8_t length = bytes.u8(pos++);
            if (length == 0)
                break;
            pos += length;
        }
    }
    return tooShort();
}

bool KImageHandlerGif::decode(const void* data, size_t size, KImageInfo* info, bool) {
    ImageBytes bytes(data, size);
    // A size above 12 guarantees the whole 13-byte header: magic, version, screen size, flags,
    // background index and aspect.
    if (size <= 12 || bytes.u8(0) != 'G' || bytes.u8(1) != 'I' || bytes.u8(2) != 'F') {
        logMessage("GIF: not a GIF file, ERROR");
        return false;
    }
    uint32_t screenWidth = bytes.u16(6), screenHeight = bytes.u16(8);
    uint8_t background = bytes.u8(11);
    // The default palette is a grey ramp used where no colour table covers an index; index 0x80
    // gives 0xFF808080.
    for (uint32_t i = 0; i < 256; ++i)
        palette_[i] = 0xFF000000u | i * 0x010101u;
    size_t pos = 13;
    if (!readColorTable(bytes, pos, bytes.u8(10)) || !findImage(bytes, pos))
        return false;
    if (!bytes.has(pos, 9))
        return tooShort();
    // The descriptor holds left, top, width and height, then flags: 0x40 means interlaced, 0x80 a
    // local table whose size is in the low 3 bits.
    GifRectangle rectangle{bytes.u16(pos), bytes.u16(pos + 2), bytes.u16(pos + 4), bytes.u16(pos + 6),
                           (bytes.u8(pos + 8) & 0x40) != 0};
    uint8_t imageFlags = bytes.u8(pos + 8);
    pos += 9;
    if (!readColorTable(bytes, pos, imageFlags))
        return false;

    // With a 10-pixel screen and an image at left 8, width 5, the canvas becomes 13 wide.
    uint32_t width = std::max(screenWidth, rectangle.left + rectangle.width);
    uint32_t height = std::max(screenHeight, rectangle.top + rectangle.height);
    if (!imageFitsPixelBuffer("GIF", width, height))
        return false;
    uint32_t* canvas = imageDecodeTarget();
    // The background index is looked up after any local table, so a local table can change its
    // colour.
    std::fill(canvas, canvas + size_t{width} * height, palette_[background]);
    GifRaster raster(canvas, width, rectangle, palette_);
    // LZW errors only stop the pixels, so decode still succeeds with a partly drawn image.
    lzw_.decode(bytes, pos, raster);
    *info = KImageInfo{width, height, 0, 1};
    return true;
}

bool KImageHandlerGif::encode(uint8_t**, size_t*, const KImageInfo*, int) {
    logMessage("GIF: encoding isn't supported");
    return false;
}

} // namespace glint
