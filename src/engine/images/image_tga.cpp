/*
 * Decodes Truevision TGA data from memory into the shared ARGB target and encodes the shared pixel
 * buffer as an uncompressed TGA. Decoding reads the 18-byte header, skips the image ID, loads the
 * per-thread colour map, and then decodes raw or run-length pixels. readPixel turns each stored
 * pixel into a packed value, and outputPixel places it according to the origin bits of the header.
 * Encoding writes an 18-byte header and then rows from the bottom up, each pixel low byte first.
 */
#include "image_tga.h"

#include "image_buffer.h"
#include "image_bytes.h"
#include "image_output.h"
#include "engine/system/log.h"

#include <vector>

namespace glint {

namespace {

// readColorMap refills this at each decode, and readPixel reads it for 8-bit pixels, so the map
// must be loaded before any pixels are decoded.
thread_local uint32_t colorMap[256]; // per thread: downloads decode on worker threads

// bytesPerPixel is (depth + 7) / 8: 2 for 15 and 16 bits, 3 for 24, 4 for 32.
struct TgaLayout {
    int width = 0;
    int height = 0;
    int depth = 0;
    size_t bytesPerPixel = 0;
    bool topDown = false;
    bool rightToLeft = false;
    bool runLength = false;
};

// Returns false so that callers can write return tooShort().
bool tooShort() {
    logMessage("TGA: file is too short");
    return false;
}

// Grey images carry 8-bit indices without a map: the grey ramp that the map
// starts from decodes them as grey. A map overwrites it from entry 0;
// entries past 256 are skipped.
bool readColorMap(const ImageBytes& bytes, size_t& pos) {
    // The grey ramp: entry 0x80 becomes 0xFF808080.
    for (uint32_t i = 0; i < 256; ++i)
        colorMap[i] = 0xFF000000u | i * 0x010101u;
    // Header byte 1 is the colour map type; 0 means there is no map.
    if (bytes.u8(1) == 0)
        return true;
    int entryBits = bytes.u8(7);
    if (entryBits != 24) {
        logMessage("TGA: unsupported color map entry size of %d bits", entryBits);
        return false;
    }
    size_t length = bytes.u16(5);
    // The whole map, entries past 256 included, must be present, because pos then skips all of it.
    if (!bytes.has(pos, length * 3))
        return tooShort();
    // Each 3-byte entry is read in reverse byte order, the same order readPixel uses for 24-bit
    // pixels.
    for (size_t i = 0; i < length && i < 256; ++i)
        colorMap[i] = opaquePixel(bytes.u8(pos + i * 3 + 2), bytes.u8(pos + i * 3 + 1), bytes.u8(pos + i * 3));
    pos += length * 3;
    return true;
}

// 15- and 16-bit pixels take 5 bits per channel shifted up by 3, so 0x7FFF gives 248 in each
// channel; the top bit is ignored and the result is opaque. A 32-bit pixel is read as one word
// through ImageBytes.
uint32_t readPixel(const uint8_t* in, int depth) {
    switch (depth) {
    case 8:
        return colorMap[in[0]];
    case 15:
    case 16: {
        uint32_t v = static_cast<uint32_t>(in[0] | in[1] << 8);
        return opaquePixel((v >> 10 & 31) << 3, (v >> 5 & 31) << 3, (v & 31) << 3);
    }
    case 24:
        return opaquePixel(in[2], in[1], in[0]);
    default:
        return ImageBytes(in, 4).u32(0);
    }
}

// Maps file order to output order: for a bottom-up image of height 4, file row 0 lands in output
// row 3; descriptor bit 0x10 mirrors the columns in the same way.
uint32_t& outputPixel(const TgaLayout& layout, int fileRow, int fileColumn) {
    int row = layout.topDown ? fileRow : layout.height - 1 - fileRow;
    int column = layout.rightToLeft ? layout.width - 1 - fileColumn : fileColumn;
    return imageDecodeTarget()[static_cast<size_t>(row) * static_cast<size_t>(layout.width) + static_cast<size_t>(column)];
}

// The whole pixel area is checked once up front, so the loop reads without further checks; a
// 3-pixel 24-bit row is 9 bytes.
bool decodeRaw(const ImageBytes& bytes, size_t pos, const TgaLayout& layout) {
    size_t rowBytes = static_cast<size_t>(layout.width) * layout.bytesPerPixel;
    if (!bytes.has(pos, rowBytes * static_cast<size_t>(layout.height)))
        return tooShort();
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* in = bytes.at(pos + static_cast<size_t>(y) * rowBytes);
        for (int x = 0; x < layout.width; ++x)
            outputPixel(layout, y, x) = readPixel(in + static_cast<size_t>(x) * layout.bytesPerPixel, layout.depth);
    }
    return true;
}

bool endOfFileInPacket() {
    logMessage("TGA: end of file met while decompressing");
    return false;
}

// Each packet header holds a count of 1 to 128 in its low 7 bits and a repeat flag in its top bit.
// A repeat packet stores one pixel for all count pixels, and a raw packet stores count pixels.
// Header 0x83 repeats one pixel 4 times. A packet that crosses the end of a scanline is rejected,
// and every read is checked against the data first.
bool decodeRunLength(const ImageBytes& bytes, size_t pos, const TgaLayout& layout) {
    for (int y = 0; y < layout.height; ++y) {
        for (int x = 0; x < layout.width;) {
            if (!bytes.has(pos, 1))
                return endOfFileInPacket();
            uint8_t header = bytes.u8(pos++);
            int count = (header & 0x7F) + 1;
            if (x + count > layout.width) {
                logMessage("TGA: decompressing past the end of the current scanline at %d,%d; length was %d", x, y,
                           count);
                return false;
            }
            bool repeat = header & 0x80;
            size_t packetBytes = layout.bytesPerPixel * (repeat ? 1 : static_cast<size_t>(count));
            if (!bytes.has(pos, packetBytes))
                return endOfFileInPacket();
            for (int i = 0; i < count; ++i)
                outputPixel(layout, y, x + i) =
                    readPixel(bytes.at(pos + (repeat ? 0 : static_cast<size_t>(i) * layout.bytesPerPixel)), layout.depth);
            pos += packetBytes;
            x += count;
        }
    }
    return true;
}

} // namespace

bool KImageHandlerTga::decode(const void* data, size_t size, KImageInfo* info, bool) {
    ImageBytes bytes(data, size);
    if (!bytes.has(0, 18))
        return tooShort();
    // Byte 0 is the length of the image ID that follows the header; the ID is skipped unread.
    size_t pos = size_t{18} + bytes.u8(0);
    if (!bytes.has(18, bytes.u8(0)))
        return tooShort();
    if (!readColorMap(bytes, pos))
        return false;

    TgaLayout layout;
    layout.width = bytes.u16(12);
    layout.height = bytes.u16(14);
    layout.depth = bytes.u8(16);
    layout.bytesPerPixel = (static_cast<size_t>(layout.depth) + 7) / 8;
    layout.topDown = bytes.u8(17) & 0x20;
    layout.rightToLeft = bytes.u8(17) & 0x10;
    // Bit 8 of the image type marks the run-length variants.
    layout.runLength = bytes.u8(2) & 8;
    *info = KImageInfo{static_cast<uint32_t>(layout.width), static_cast<uint32_t>(layout.height), 0, 1};
    if (layout.width < 1 || layout.height < 1)
        return true;
    if (layout.depth != 8 && layout.depth != 15 && layout.depth != 16 && layout.depth != 24 && layout.depth != 32) {
        logMessage("TGA: unsupported pixel depth of %d", layout.depth);
        return false;
    }
    // The size check comes before any pixel is written.
    if (!imageFitsPixelBuffer("TGA", layout.width, layout.height))
        return false;
    info->hasAlpha = layout.depth == 32;
    return layout.runLength ? decodeRunLength(bytes, pos, layout) : decodeRaw(bytes, pos, layout);
}

// The quality argument is not used; width and height are 16-bit header fields, hence the limit of
// 65535.
bool KImageHandlerTga::encode(uint8_t** output, size_t* outputSize, const KImageInfo* info, int) {
    if (!imageCanEncode("TGA", info))
        return false;
    if (info->width >= 65536 || info->height >= 65536) {
        logMessage("TGA: cannot encode an image of %ux%u pixels, ERROR", info->width, info->height);
        return false;
    }
    uint8_t depth = info->hasAlpha ? 32 : 24;
    // Image type 2 with no ID and no colour map; with descriptor byte 0 the origin is the
    // bottom-left corner, hence rows are written last first.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putU16(bytes, info->width);
    putU16(bytes, info->height);
    bytes.insert(bytes.end(), {depth, 0});
    // For example, 100 x 50 at 24 bits reserves 15000 more bytes.
    bytes.reserve(bytes.size() + size_t{info->width} * info->height * depth / 8);
    // row-- > 0 visits height - 1 down to 0 without wrapping the unsigned counter.
    for (uint32_t row = info->height; row-- > 0;) {
        const uint32_t* in = imagePixelBuffer + size_t{row} * info->width;
        for (uint32_t x = 0; x < info->width; ++x) {
            uint32_t v = in[x];
            bytes.insert(bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
            if (depth == 32)
                bytes.push_back(static_cast<uint8_t>(v >> 24));
        }
    }
    imageHandOver(bytes, output, outputSize);
    return true;
}

} // namespace glint
