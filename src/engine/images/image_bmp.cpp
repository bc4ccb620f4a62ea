/*
 * Decodes BMP files into the thread's decode target and encodes the shared pixel buffer as BMP.
 * decode checks the magic, then readLayout reads the core or info header into a BmpLayout.
 * readPalette fills the per-thread palette, and decodePixels picks uncompressed, run-length or
 * bitfields decoding from the compression field. outputRow maps each file row to its output row,
 * so the output always starts with the top row. encode writes a 54-byte header followed by
 * bottom-up rows padded to four bytes.
 */
#include "image_bmp.h"

#include "image_buffer.h"
#include "image_bytes.h"
#include "image_output.h"
#include "engine/system/log.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace glint {

namespace {

// These are the values of the info header's compression field.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;

thread_local uint32_t palette[256]; // per thread: downloads decode on worker threads

struct BmpLayout {
    int64_t width = 0;
    int64_t height = 0; // rows, always positive
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    size_t dataOffset = 0;
    size_t paletteOffset = 0;
    // Palette entries are B, G, R plus a reserved byte in the info header, and only B, G, R in the
    // 12-byte core header.
    size_t paletteEntrySize = 4;
};

bool readLayout(const ImageBytes& bytes, BmpLayout& layout) {
    // The file header's field at offset 10 is where the pixel data starts.
    layout.dataOffset = bytes.u32(10);
    uint32_t headerSize = bytes.u32(14);
    // The header must be wholly present (12 or 40 bytes) before its fields are trusted.
    if (!bytes.has(14, 4) || !bytes.has(14, headerSize == 12 ? 12 : 40)) {
        logMessage("BMP: file is too short, ERROR");
        return false;
    }
    // The 12-byte core header has unsigned 16-bit sizes and no compression field, so compression
    // stays kRgb.
    if (headerSize == 12) {
        layout.width = bytes.u16(18);
        layout.height = bytes.u16(20);
        layout.bits = bytes.u16(24);
        layout.paletteOffset = 26;
        layout.paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        layout.width = static_cast<int32_t>(bytes.u32(18));
        // The height is signed, and a negative value means top-down rows: -100 gives topDown and
        // 100 rows.
        int64_t height = static_cast<int32_t>(bytes.u32(22));
        layout.topDown = height < 0;
        layout.height = height < 0 ? -height : height;
        layout.bits = bytes.u16(28);
        layout.compression = bytes.u32(30);
        // The palette follows the header: at 54 for a 40-byte header, and further on for longer
        // headers.
        layout.paletteOffset = size_t{14} + headerSize;
    } else {
        logMessage("BMP: unsupported header size of %u, ERROR", headerSize);
        return false;
    }
    if (layout.width < 0) {
        logMessage("BMP: invalid width of %lld, ERROR", static_cast<long long>(layout.width));
        return false;
    }
    return imageFitsPixelBuffer("BMP", layout.width, layout.height);
}

// Entries past the end of the file read as opaque black.
void readPalette(const ImageBytes& bytes, const BmpLayout& layout) {
    if (layout.bits < 1 || layout.bits > 8)
        return;
    // This gives 16 entries for 4 bits and 256 for 8.
    size_t count = size_t{1} << layout.bits;
    for (size_t i = 0; i < count; ++i) {
        size_t offset = layout.paletteOffset + i * layout.paletteEntrySize;
        // Entries are stored blue, green, red.
        palette[i] = opaquePixel(bytes.u8(offset + 2), bytes.u8(offset + 1), bytes.u8(offset));
    }
}

uint32_t* outputRow(const BmpLayout& layout, int64_t fileRow) {
    // With bottom-up rows of height 4, file row 0 becomes output row 3.
    int64_t row = layout.topDown ? fileRow : layout.height - 1 - fileRow;
    return imageDecodeTarget() + row * layout.width;
}

// One channel of a bitfields pixel, moved to the top of its byte.
class MaskField {
public:
    // Mask 0x7C00 gives shift 10 and width 5; 0x00FF0000 gives shift 16 and width 8.
    explicit MaskField(uint32_t mask) : mask_(mask) {
        if (mask) {
            shift_ = std::countr_zero(mask);
            width_ = 32 - std::countl_zero(mask) - shift_;
        }
    }
    uint32_t channel(uint32_t value) const {
        if (!width_)
            return 0;
        uint32_t field = (value & mask_) >> shift_;
        // Fields narrower than 8 bits are shifted up, so 5-bit 31 becomes 248. Wider fields keep
        // their top 8 bits.
        return width_ >= 8 ? field >> (width_ - 8) : field << (8 - width_);
    }

private:
    uint32_t mask_;
    int shift_ = 0;
    int width_ = 0;
};

struct Masks {
    uint32_t red, green, blue;
};

void decodeRows(const ImageBytes& bytes, const BmpLayout& layout, const Masks& masks) {
    // Rows are padded to 4 bytes: width 3 at 24 bits takes 12 bytes, and width 5 at 1 bit takes 4.
    size_t rowBytes = static_cast<size_t>((layout.width * layout.bits + 31) / 32 * 4);
    // When the masks match the output pixel word byte for byte, each row is copied as is.
    bool copy = layout.bits == 32 && masks.red == 0x00FF0000 && masks.green == 0x0000FF00 && masks.blue == 0x000000FF;
    MaskField red(masks.red), green(masks.green), blue(masks.blue);
    for (int64_t fileRow = 0; fileRow < layout.height; ++fileRow) {
        const uint8_t* in = bytes.at(layout.dataOffset + static_cast<size_t>(fileRow) * rowBytes);
        uint32_t* out = outputRow(layout, fileRow);
        if (copy) {
            std::memcpy(out, in, static_cast<size_t>(layout.width) * 4);
            continue;
        }
        for (int64_t x = 0; x < layout.width; ++x) {
            switch (layout.bits) {
            case 1:
                // The most significant bit is the leftmost pixel, so x = 9 reads byte 1 shifted
                // right by 6.
                out[x] = palette[in[x >> 3] >> (7 - (x & 7)) & 1];
                break;
            case 4:
                // In 4-bit data, the high nibble is the left pixel.
                out[x] = palette[in[x >> 1] >> (x & 1 ? 0 : 4) & 15];
                break;
            case 8:
                out[x] = palette[in[x]];
                break;
            case 24:
                out[x] = opaquePixel(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
                break;
            default: {
                // 16-bit values are little-endian pairs, and 32-bit values are read through u32.
                uint32_t value = layout.bits == 16 ? static_cast<uint32_t>(in[x * 2] | in[x * 2 + 1] << 8)
                                                   : ImageBytes(in + x * 4, 4).u32(0);
                out[x] = opaquePixel(red.channel(value), green.channel(value), blue.channel(value));
            }
            }
        }
    }
}

bool decodeUncompressed(const ImageBytes& bytes, const BmpLayout& layout, const Masks& masks) {
    // An empty image succeeds before the length check, which would otherwise be checked against
    // zero rows.
    if (layout.width == 0 || layout.height == 0)
        return true;
    size_t rowBytes = static_cast<size_t>((layout.width * layout.bits + 31) / 32 * 4);
    // The whole pixel area must be present, because decodeRows reads rows without further checks.
    if (!bytes.has(layout.dataOffset, rowBytes * static_cast<size_t>(layout.height))) {
        logMessage("BMP: file is too short, ERROR");
        return false;
    }
    decodeRows(bytes, layout, masks);
    return true;
}

// Run-length pixels land at (x, y) in file row order; a run past the end of
// a row goes on in the next one and anything past the last row is dropped.
// Some encoders run each row on to its padded length and then end the line:
// an end of line in a row that was entered by running on therefore ends the
// row that ran over, and the row restarts.
class RleCursor {
public:
    explicit RleCursor(const BmpLayout& layout) : layout_(layout) {}

    bool done() const { return y_ >= layout_.height; }
    // A run that passes the row's end continues at the start of the next row and marks that row as
    // entered by running on.
    void put(uint8_t index) {
        if (x_ >= layout_.width) {
            x_ = 0;
            ++y_;
            ranOn_ = true;
        }
        if (done())
            return;
        outputRow(layout_, y_)[x_++] = palette[index];
    }
    // After a run-on, the row counter has already advanced, so only x is reset.
    void endOfLine() {
        x_ = 0;
        if (!ranOn_)
            ++y_;
        ranOn_ = false;
    }
    // Deltas move right by dx and up the file by dy without bounds checks; put then wraps or drops
    // as usual.
    void move(uint8_t dx, uint8_t dy) {
        x_ += dx;
        y_ += dy;
        ranOn_ = false;
    }

private:
    const BmpLayout& layout_;
    int64_t x_ = 0;
    int64_t y_ = 0;
    bool ranOn_ = false;
};

// The stream ending without an end-of-bitmap code ends the image there.
void decodeRle(const ImageBytes& bytes, const BmpLayout& layout, bool fourBits) {
    // Every pixel is first set to the raw word at the palette start, so pixels skipped by deltas
    // or early ends of line keep it.
    uint32_t background = bytes.u32(layout.paletteOffset);
    uint32_t* out = imageDecodeTarget();
    std::fill(out, out + layout.width * layout.height, background);
    RleCursor cursor(layout);
    // RLE4 alternates the high and low nibble, so a run of 3 with value 0x12 gives 1, 2, 1.
    auto nibbleOrByte = [fourBits](uint8_t value, size_t i) -> uint8_t {
        return fourBits ? (i & 1 ? value & 15 : value >> 4) : value;
    };
    size_t pos = layout.dataOffset;
    while (!cursor.done() && bytes.has(pos, 2)) {
        uint8_t count = bytes.u8(pos), value = bytes.u8(pos + 1);
        pos += 2;
        // A nonzero count repeats value. A zero count is an escape: 0 ends the line, 1 ends the
        // bitmap, 2 is a delta, and anything else is a literal run of that many pixels.
        if (count) {
            for (size_t i = 0; i < count; ++i)
                cursor.put(nibbleOrByte(value, i));
        } else if (value == 0) {
            cursor.endOfLine();
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            cursor.move(bytes.u8(pos), bytes.u8(pos + 1));
            pos += 2;
        } else {
            // Literal runs are padded to an even byte count: RLE8 with 3 pixels uses 4 bytes, and
            // RLE4 with 5 pixels uses 3 bytes plus 1.
            size_t literalBytes = fourBits ? (value + 1u) / 2 : value;
            // A literal run stops short where the file ends.
            for (size_t i = 0; i < value && bytes.has(pos + (fourBits ? i / 2 : i), 1); ++i)
                cursor.put(nibbleOrByte(bytes.u8(pos + (fourBits ? i / 2 : i)), i));
            pos += literalBytes + (literalBytes & 1);
        }
    }
}

bool decodePixels(const ImageBytes& bytes, const BmpLayout& layout, KImageInfo* info) {
    switch (layout.compression) {
    case kRgb:
        if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
            layout.bits != 32) {
            logMessage("BMP: unsupported bit depth of %d for uncompressed data", layout.bits);
            return false;
        }
        // Plain 32-bit data is copied whole by decodeRows, fourth byte included, so it is reported
        // as having alpha.
        info->hasAlpha = layout.bits == 32;
        // Uncompressed 16-bit data uses 5-5-5 masks.
        return decodeUncompressed(bytes, layout, layout.bits == 16 ? Masks{0x7C00, 0x03E0, 0x001F}
                                                                   : Masks{0x00FF0000, 0x0000FF00, 0x000000FF});
    case kRle8:
    case kRle4: {
        bool fourBits = layout.compression == kRle4;
        if (layout.bits != (fourBits ? 4 : 8)) {
            logMessage(fourBits ? "BMP: unsupported bit depth of %d for RLE4 method"
                                : "BMP: unsupported bit depth of %d for RLE8 method",
                       layout.bits);
            return false;
        }
        decodeRle(bytes, layout, fourBits);
        return true;
    }
    case kBitfields: {
        if (layout.bits != 16 && layout.bits != 32) {
            logMessage("BMP: unsupported bit depth of %d for bitfields method", layout.bits);
            return false;
        }
        // The masks sit right after a 40-byte info header, at offset 54.
        Masks masks{bytes.u32(54), bytes.u32(58), bytes.u32(62)};
        // Only the copy path keeps the fourth byte; every other mask set goes through opaquePixel.
        info->hasAlpha = layout.bits == 32 && masks.red == 0x00FF0000 && masks.green == 0x0000FF00 &&
                         masks.blue == 0x000000FF;
        return decodeUncompressed(bytes, layout, masks);
    }
    default:
        logMessage("BMP: unsupported compression method %d", static_cast<int>(layout.compression));
        return false;
    }
}

} // namespace

bool KImageHandlerBmp::decode(const void* data, size_t size, KImageInfo* info, bool) {
    ImageBytes bytes(data, size);
    // The 14-byte file header must start with "BM".
    if (!bytes.has(0, 14) || bytes.u8(0) != 'B' || bytes.u8(1) != 'M') {
        logMessage("BMP: not a BMP file, ERROR");
        return false;
    }
    BmpLayout layout;
    if (!readLayout(bytes, layout))
        return false;
    *info = KImageInfo{static_cast<uint32_t>(layout.width), static_cast<uint32_t>(layout.height), 0, 1};
    readPalette(bytes, layout);
    return decodePixels(bytes, layout, info);
}

bool KImageHandlerBmp::encode(uint8_t** output, size_t* outputSize, const KImageInfo* info, int) {
    if (!imageCanEncode("BMP", info))
        return false;
    if (info->width >= 65536 || info->height >= 65536) {
        logMessage("BMP: cannot encode an image of %ux%u pixels, ERROR", info->width, info->height);
        return false;
    }
    uint32_t bits = info->hasAlpha ? 32 : 24;
    // Rows are padded to 4 bytes: width 3 at 24 bits has 9 bytes of pixels, stored in 12.
    size_t rowBytes = (info->width * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> bytes = {'B', 'M'};
    // This is the file size: the 54-byte header plus all padded rows.
    putU32(bytes, static_cast<uint32_t>(54 + rowBytes * info->height));
    putU32(bytes, 0);
    // Pixel data starts at 54, which is the 14-byte file header plus the 40-byte info header.
    putU32(bytes, 54);
    // These are the info header size, the width, and a positive height, which marks the rows as
    // bottom-up.
    for (uint32_t field : {40u, info->width, info->height})
        putU32(bytes, field);
    putU16(bytes, 1);
    putU16(bytes, bits);
    // These are compression none, image size 0, 2835 pixels per metre in both directions, and no
    // palette counts.
    for (uint32_t field : {0u, 0u, 2835u, 2835u, 0u, 0u})
        putU32(bytes, field);
    // The last buffer row is written first, because the rows are bottom-up.
    for (uint32_t row = info->height; row-- > 0;) {
        const uint32_t* in = imagePixelBuffer + size_t{row} * info->width;
        size_t start = bytes.size();
        for (uint32_t x = 0; x < info->width; ++x) {
            uint32_t v = in[x];
            // The low byte comes first, giving the same byte layout the decoder copies back on its
            // 32-bit path.
            bytes.insert(bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
            if (bits == 32)
                bytes.push_back(static_cast<uint8_t>(v >> 24));
        }
        // Zero bytes pad each row to rowBytes.
        bytes.resize(start + rowBytes, 0);
    }
    imageHandOver(bytes, output, outputSize);
    return true;
}

} // namespace glint
