/*
 * Decodes GIF LZW image data into a GifRaster. CodeReader pulls variable-width codes, least
 * significant bit first, out of the length-prefixed sub-blocks. decode rebuilds each code's string
 * by walking the prefix_/suffix_ tables, pushing bytes onto stack_ in reverse, and pops them into
 * the raster. It then adds a table entry made of the previous code plus this string's first byte.
 * A clear code resets the table, and the code width grows from minimumSize + 1 up to 12 bits as
 * entries fill.
 */
#include "gif_lzw.h"

#include "engine/system/log.h"

namespace glint {

namespace {

// Reads codes least significant bit first across the data sub-blocks; the
// zero-length sub-block that ends them ends the data.
class CodeReader {
public:
    CodeReader(const ImageBytes& bytes, size_t pos) : bytes_(bytes), pos_(pos) {}

    // -1 at the end of the data.
    int read(int width) {
        // bits_ is refilled one byte at a time until it holds width bits; with width at most 12,
        // no more than 19 bits are ever pending.
        while (bitCount_ < width) {
            if (!nextByte())
                return -1;
        }
        // This keeps the lowest width bits; for example, width 9 masks with 0x1FF.
        int code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bitCount_ -= width;
        return code;
    }

private:
    bool nextByte() {
        if (ended_)
            return false;
        // Each sub-block starts with its length byte, and a length of 0 is the terminator.
        if (blockLeft_ == 0) {
            blockLeft_ = bytes_.u8(pos_);
            if (!bytes_.has(pos_++, 1) || blockLeft_ == 0) {
                ended_ = true;
                return false;
            }
        }
        if (!bytes_.has(pos_, 1)) {
            ended_ = true;
            return false;
        }
        bits_ |= static_cast<uint32_t>(bytes_.u8(pos_++)) << bitCount_;
        bitCount_ += 8;
        --blockLeft_;
        return true;
    }

    const ImageBytes& bytes_;
    size_t pos_;
    size_t blockLeft_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool ended_ = false;
};

} // namespace

void GifLzwDecoder::decode(const ImageBytes& bytes, size_t pos, GifRaster& raster) {
    int minimumSize = bytes.u8(pos);
    if (!bytes.has(pos, 1) || minimumSize < 1 || minimumSize > 11) {
        logMessage("GIF: invalid LZW minimum code size %d, ERROR", minimumSize);
        return;
    }
    // For example, minimumSize 8 gives clear 256, end 257, first free code 258 and a starting
    // width of 9.
    const int clearCode = 1 << minimumSize;
    const int endCode = clearCode + 1;
    // Root entries are single bytes with no prefix; walks stop at them because their codes are
    // below clearCode.
    for (int i = 0; i < clearCode; ++i) {
        prefix_[i] = -1;
        suffix_[i] = static_cast<uint8_t>(i);
    }
    CodeReader reader(bytes, pos + 1);
    int width = minimumSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;
    uint8_t previousFirst = 0;
    while (!raster.full()) {
        int code = reader.read(width);
        if (code < 0 || code == endCode)
            return;
        if (code == clearCode) {
            width = minimumSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }
        // A code may be at most nextCode, the one about to be defined. Right after a clear, it
        // must be a root.
        if (code > nextCode || (previous < 0 && code >= clearCode)) {
            logMessage("GIF: invalid LZW code");
            return;
        }
        int top = 0;
        int walk = code;
        // A code equal to nextCode is not in the table yet: its string is the previous string plus
        // that string's first byte. That byte is pushed first because the stack is popped in
        // reverse.
        if (code == nextCode) {
            stack_[top++] = previousFirst;
            walk = previous;
        }
        // This follows the prefix chain and pushes each suffix. The size check bounds a chain that
        // never reaches a root.
        while (walk >= clearCode) {
            if (top >= kTableSize) {
                logMessage("GIF: stack overflow");
                return;
            }
            stack_[top++] = suffix_[walk];
            walk = prefix_[walk];
        }
        if (top >= kTableSize) {
            logMessage("GIF: stack overflow");
            return;
        }
        stack_[top++] = suffix_[walk];
        uint8_t first = suffix_[walk];
        // Popping yields the string first byte first. It stops early once put reports the raster
        // full.
        while (top > 0 && raster.put(stack_[--top])) {
        }
        // Once the table holds 4096 entries, no more are added and the width stays as it is.
        if (previous >= 0 && nextCode < kTableSize) {
            prefix_[nextCode] = previous;
            suffix_[nextCode] = first;
            // For example, at width 9, nextCode reaching 512 raises the width to 10; 12 is the
            // ceiling.
            if (++nextCode == 1 << width && width < 12)
                ++width;
        }
        previous = code;
        previousFirst = first;
    }
}

} // namespace glint
