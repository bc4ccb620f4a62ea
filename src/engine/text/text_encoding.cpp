/*
 * Steps through zero-terminated text one character at a time, forward or backward, in single
 * bytes, UTF-8, UTF-16 of either byte order (plain UTF-16 read as little-endian) or native 32-bit
 * code points, and writes one code point back in any of them. Offsets count bytes and a unit whose
 * bytes are all zero ends the text, so reading returns 0 only at the end. Malformed input does not
 * stop reading: a byte that opens no complete UTF-8 sequence and an unpaired surrogate are each
 * returned as themselves, while text that ends inside a UTF-8 sequence reads as its end. Encoding
 * values out of range are read as UTF-8.
 */
#include "text_encoding.h"

#include <cstring>

namespace glint {

namespace {

using Bytes = const unsigned char*;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Length of the sequence a lead byte opens; 1 for a byte that opens none,
// which then stands for itself.
int utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    return 1;
}

// Builds the code from the lead byte's bits (masked by leadMask for its length) and six bits from
// each continuation byte. E2 82 AC gives 2, then 130, then 8364 (U+20AC).
int32_t nextUtf8(Bytes text, size_t* offset) {
    Bytes at = text + *offset;
    unsigned char lead = at[0];
    if (lead == 0)
        return 0;
    int length = utf8SequenceLength(lead);
    if (length == 1) {
        *offset += 1;
        return lead;
    }
    static constexpr unsigned char leadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    int32_t code = lead & leadMask[length];
    for (int i = 1; i < length; ++i) {
        if (at[i] == 0) {
            *offset += static_cast<size_t>(i); // the text ends inside the sequence
            return 0;
        }
        if (!isContinuation(at[i])) {
            // A broken sequence must not swallow the character after it.
            *offset += 1;
            return lead;
        }
        code = code << 6 | (at[i] & 0x3F);
    }
    *offset += static_cast<size_t>(length);
    return code;
}

// Backs up over at most three continuation bytes to a candidate lead byte, then decodes forward.
// The result is accepted only when that decode ends exactly at the old offset: C3 A9 before offset
// 2 gives U+00E9 and moves the offset to 0. Needs *offset > 0, which textPreviousChar checks.
int32_t previousUtf8(Bytes text, size_t* offset) {
    size_t end = *offset;
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && isContinuation(text[start]))
        --start;
    size_t walk = start;
    int32_t code = nextUtf8(text, &walk);
    if (walk != end) {
        // Not one sequence ending here: the last byte stands for itself.
        start = end - 1;
        code = text[start];
    }
    *offset = start;
    return code;
}

uint32_t unit16(Bytes at, bool bigEndian) {
    return bigEndian ? static_cast<uint32_t>(at[0] << 8 | at[1]) : static_cast<uint32_t>(at[1] << 8 | at[0]);
}

// A high surrogate joins the next unit only when that unit is a low surrogate: D83D DE00 gives
// 0x10000 + 0xF400 + 0x200 = U+1F600. A surrogate without its partner is returned alone, and the
// unit after it is left unread.
int32_t nextUtf16(Bytes text, size_t* offset, bool bigEndian) {
    uint32_t unit = unit16(text + *offset, bigEndian);
    if (unit == 0)
        return 0;
    *offset += 2;
    if (isHighSurrogate(unit)) {
        uint32_t low = unit16(text + *offset, bigEndian);
        if (isLowSurrogate(low)) {
            *offset += 2;
            return static_cast<int32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        }
    }
    return static_cast<int32_t>(unit);
}

int32_t previousUtf16(Bytes text, size_t* offset, bool bigEndian) {
    *offset -= 2;
    uint32_t unit = unit16(text + *offset, bigEndian);
    // The offset check keeps the read of a possible high surrogate inside the text.
    if (isLowSurrogate(unit) && *offset >= 2) {
        uint32_t high = unit16(text + *offset - 2, bigEndian);
        if (isHighSurrogate(high)) {
            *offset -= 2;
            return static_cast<int32_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        }
    }
    return static_cast<int32_t>(unit);
}

// memcpy reads the unit whatever the buffer's alignment, in native byte order.
int32_t codePointAt(Bytes at) {
    int32_t code;
    std::memcpy(&code, at, sizeof code);
    return code;
}

void put16(unsigned char* out, uint32_t unit, bool bigEndian) {
    out[bigEndian ? 0 : 1] = static_cast<unsigned char>(unit >> 8);
    out[bigEndian ? 1 : 0] = static_cast<unsigned char>(unit);
}

// out needs room for four bytes; codes outside 0..0x10FFFE are written as a single '?'.
size_t encodeUtf8(int32_t code, unsigned char* out) {
    if (code < 0 || code > 0x10FFFE) {
        out[0] = '?';
        return 1;
    }
    auto c = static_cast<uint32_t>(code);
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

size_t encodeUtf16(int32_t code, unsigned char* out, bool bigEndian) {
    if (code < 0 || code > 0x10FFFF) {
        put16(out, '?', bigEndian);
        return 2;
    }
    auto c = static_cast<uint32_t>(code);
    if (c < 0x10000) {
        put16(out, c, bigEndian);
        return 2;
    }
    // For 0x1F600: subtracting 0x10000 leaves 0xF600, which splits into D800 + 0x3D and DC00 +
    // 0x200.
    c -= 0x10000;
    put16(out, 0xD800 + (c >> 10), bigEndian);
    put16(out + 2, 0xDC00 + (c & 0x3FF), bigEndian);
    return 4;
}

} // namespace

int textEncodingOf(int encoding) {
    // Treats the values from K_TEXT_BYTES to K_TEXT_CODEPOINTS as one contiguous range of known
    // encodings.
    return encoding >= K_TEXT_BYTES && encoding <= K_TEXT_CODEPOINTS ? encoding : K_TEXT_UTF8;
}

size_t textUnitSize(int encoding) {
    switch (textEncodingOf(encoding)) {
    case K_TEXT_UTF16:
    case K_TEXT_UTF16LE:
    case K_TEXT_UTF16BE: return 2;
    case K_TEXT_CODEPOINTS: return 4;
    default: return 1;
    }
}

// At the terminator it returns 0 and leaves the offset in place, so further calls keep returning
// 0.
int32_t textNextChar(const void* text, size_t* offset, int encoding) {
    auto bytes = static_cast<Bytes>(text);
    switch (textEncodingOf(encoding)) {
    case K_TEXT_BYTES:
        if (bytes[*offset] == 0)
            return 0;
        return bytes[(*offset)++];
    case K_TEXT_UTF16:
    case K_TEXT_UTF16LE: return nextUtf16(bytes, offset, false);
    case K_TEXT_UTF16BE: return nextUtf16(bytes, offset, true);
    case K_TEXT_CODEPOINTS: {
        int32_t code = codePointAt(bytes + *offset);
        if (code != 0)
            *offset += 4;
        return code;
    }
    default: return nextUtf8(bytes, offset);
    }
}

// At offset 0 it returns 0 without moving, which is where a backward walk started from
// textByteLength ends.
int32_t textPreviousChar(const void* text, size_t* offset, int encoding) {
    if (*offset == 0)
        return 0;
    auto bytes = static_cast<Bytes>(text);
    switch (textEncodingOf(encoding)) {
    case K_TEXT_BYTES: return bytes[--*offset];
    case K_TEXT_UTF16:
    case K_TEXT_UTF16LE: return previousUtf16(bytes, offset, false);
    case K_TEXT_UTF16BE: return previousUtf16(bytes, offset, true);
    case K_TEXT_CODEPOINTS: *offset -= 4; return codePointAt(bytes + *offset);
    default: return previousUtf8(bytes, offset);
    }
}

// A unit ends the text only when all its bytes are zero, so the zero high byte of a UTF-16 'A'
// does not end it. The length returned excludes the terminator.
size_t textByteLength(const void* text, int encoding) {
    auto bytes = static_cast<Bytes>(text);
    size_t unit = textUnitSize(encoding);
    size_t length = 0;
    for (;;) {
        bool zero = true;
        for (size_t i = 0; i < unit; ++i)
            zero = zero && bytes[length + i] == 0;
        if (zero)
            return length;
        length += unit;
    }
}

// Counts decoded characters, so each byte of a broken UTF-8 sequence counts as one.
int32_t textCharCount(const void* text, int encoding) {
    int32_t count = 0;
    size_t offset = 0;
    while (textNextChar(text, &offset, encoding) != 0)
        ++count;
    return count;
}

// out needs up to four bytes. The byte, UTF-8 and UTF-16 cases replace out-of-range codes with
// '?', while code points are stored as given, in native order.
size_t textEncodeChar(int32_t code, void* out, int encoding) {
    auto bytes = static_cast<unsigned char*>(out);
    switch (textEncodingOf(encoding)) {
    case K_TEXT_BYTES: bytes[0] = code < 0 || code > 255 ? '?' : static_cast<unsigned char>(code); return 1;
    case K_TEXT_UTF16:
    case K_TEXT_UTF16LE: return encodeUtf16(code, bytes, false);
    case K_TEXT_UTF16BE: return encodeUtf16(code, bytes, true);
    case K_TEXT_CODEPOINTS: std::memcpy(bytes, &code, sizeof code); return 4;
    default: return encodeUtf8(code, bytes);
    }
}

} // namespace glint
