/*
 * Tests the PNG decoder from several sides: each PNG colour type and bit depth against the pixels
 * the fixtures read back from the same file, the CgBI variant built by cgbiPng, broken or cut
 * data, the library's own errors and warnings, and sizes too large for the pixel buffer. Failures
 * are checked through the memory log as well as through the decode result. The last test installs
 * allocation hooks under the address sanitizer, so it can measure the largest block the decoder
 * asks for.
 */
#include "image_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime has it; its header comes with clang only.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

using namespace glint;
using namespace glint::test;

namespace {

// Matches ": " plus the prefix anywhere in the log, so a line whose tail is the library's own
// varying text is still found by its start.
bool logHasPrefix(const std::string& prefix) {
    return memoryLog().find(": " + prefix) != std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__)
// The largest block asked for while recording is on; the hook stays
// installed for the process, as the sanitizer cannot take it back.
bool recording = false;
// The hook sees every allocation in the process; noteRequest counts one only while recording is
// set.
size_t largestRequest = 0;
void noteRequest(const volatile void*, size_t size) {
    if (recording && size > largestRequest)
        largestRequest = size;
}
// Does nothing, but the install call needs a free hook alongside the malloc hook.
void noteRelease(const volatile void*) {}
#endif

} // namespace

TEST(PngDecode, EveryColourTypeMatchesWhatConvertReads) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string prefix;
        int depth;
        int colorType;
        bool hasAlpha;
    };
    const std::string opaque = Fixtures::kOpaque, alpha = Fixtures::kAlpha;
    const std::string plasma16 = "-seed 7 -size 13x7 plasma:fractal";
    // colorType holds the PNG standard's codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
    // RGBA.
    const Case cases[] = {
        {"grey", opaque + " -colorspace gray", "", 8, 0, false},
        {"grey 4-bit", opaque + " -colorspace gray -depth 4", "", 4, 0, false},
        {"grey 1-bit", opaque + " -colorspace gray -depth 1", "", 1, 0, false},
        {"grey with tRNS", opaque + " -colorspace gray -fill black -draw 'point 1,1' -transparent black", "", 8, 0, true},
        {"grey with alpha", alpha + " -colorspace gray", "", 8, 4, true},
        {"grey with alpha 16-bit", plasma16 + " -colorspace gray -alpha set -channel A -fx 'i/12' +channel", "", 16,
         4, true},
        {"palette", opaque + " +dither -colors 50", "PNG8:", 8, 3, false},
        {"palette with tRNS", alpha + " -channel A -threshold 50% +channel", "PNG8:", 8, 3, true},
        {"RGB", opaque, "PNG24:", 8, 2, false},
        {"RGBA", alpha, "PNG32:", 8, 6, true},
        {"RGBA interlaced", alpha + " -interlace PNG", "PNG32:", 8, 6, true},
        {"RGB 16-bit", plasma16, "PNG48:", 16, 2, false},
        {"RGBA 16-bit", plasma16 + " -alpha set -channel A -fx 'i/12' +channel", "PNG64:", 16, 6, true},
    };
    Fixtures fixtures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string png = fixtures.make("x.png", c.arguments, c.prefix);
        // Makes sure bytes 24 and 25 exist before they are read.
        ASSERT_GT(png.size(), 26u);
        // Byte 24 is IHDR's bit depth and byte 25 its colour type (8 signature bytes, plus 4
        // length, 4 type, 4 width and 4 height). This proves the fixture really has the form the
        // case names.
        ASSERT_EQ(png[24], c.depth);
        ASSERT_EQ(png[25], c.colorType);
        Decoded decoded = decodeAs(K_IMAGE_PNG, png);
        ASSERT_TRUE(decoded.ok) << memoryLog();
        // Every case is expected to decode at 13 x 7 pixels.
        EXPECT_EQ(decoded.info.width, 13u);
        EXPECT_EQ(decoded.info.height, 7u);
        EXPECT_EQ(decoded.info.hasAlpha, c.hasAlpha);
        EXPECT_EQ(decoded.info.isUncompressed, 1);
        // 16-bit samples are cut to their high byte.
        Pixels expected = c.depth == 16 ? fixtures.magickHighBytes("x.png") : fixtures.magickPixels("x.png");
        EXPECT_EQ(decoded.pixels, expected);
    }
}

TEST(PngDecode, CgbiVariantIsUnpremultipliedAndReordered) {
    Fixtures fixtures;
    fixtures.make("a.png", Fixtures::kAlpha, "PNG32:");
    Pixels original = fixtures.magickPixels("a.png");
    Decoded decoded = decodeAs(K_IMAGE_PNG, cgbiPng(original, 13, 7, true));
    ASSERT_TRUE(decoded.ok) << memoryLog();
    EXPECT_TRUE(decoded.info.hasAlpha);
    ASSERT_EQ(decoded.pixels.size(), original.size());
    bool sawZeroAlpha = false, sawPartialAlpha = false;
    for (size_t i = 0; i < original.size(); ++i) {
        uint32_t alpha = original[i] >> 24;
        ASSERT_EQ(decoded.pixels[i] >> 24, alpha) << i;
        if (alpha == 0) {
            sawZeroAlpha = true;
            EXPECT_EQ(decoded.pixels[i], 0u) << i; // premultiplied colour is gone
            continue;
        }
        sawPartialAlpha |= alpha != 255;
        // Premultiplying rounds; dividing back is exact up to 255 / alpha.
        int tolerance = static_cast<int>(128 / alpha) + 1;
        // For alpha 255 the tolerance is 1, for alpha 64 it is 3, and for alpha 1 it is 129.
        for (int shift : {0, 8, 16}) {
            int want = static_cast<int>(original[i] >> shift & 0xFF), got = static_cast<int>(decoded.pixels[i] >> shift & 0xFF);
            EXPECT_LE(std::abs(want - got), tolerance) << i << " shift " << shift;
        }
    }
    // Both kinds of alpha must occur, or the zero and unpremultiply paths would go untested.
    EXPECT_TRUE(sawZeroAlpha && sawPartialAlpha);

    fixtures.make("o.png", Fixtures::kOpaque, "PNG24:");
    Pixels opaquePixels = fixtures.magickPixels("o.png");
    // Without alpha nothing is premultiplied, so the pixels must come back exactly.
    decoded = decodeAs(K_IMAGE_PNG, cgbiPng(opaquePixels, 13, 7, false));
    ASSERT_TRUE(decoded.ok) << memoryLog();
    EXPECT_FALSE(decoded.info.hasAlpha);
    EXPECT_EQ(decoded.pixels, opaquePixels);
}

TEST(PngDecode, DamagedCgbiDataFails) {
    Pixels pixels(4, 0x80402010);
    std::string png = cgbiPng(pixels, 2, 2, true);
    size_t idat = findPngChunk(png, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string broken = png;
    // idat + 8 skips the chunk's length and type, so this overwrites the first four bytes of its
    // compressed data.
    broken.replace(idat + 8, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, broken).ok);
    EXPECT_TRUE(logHas("PNG: damaged CgBI image (broken image data), ERROR")) << memoryLog();

    // Cutting 6 bytes into IDAT leaves a chunk whose stated length runs past the end of the input.
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, png.substr(0, idat + 6)).ok);
    EXPECT_TRUE(logHas("PNG: damaged CgBI image (chunk runs past the end), ERROR")) << memoryLog();
}

TEST(PngDecode, LibraryErrorsAndWarningsAreLogged) {
    Fixtures fixtures;
    std::string png = fixtures.make("x.png", Fixtures::kOpaque, "PNG24:");
    // Half a file and bytes that are not PNG both fail through the library. The empty input only
    // has to fail; its log is not checked.
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, png.substr(0, png.size() / 2)).ok);
    EXPECT_TRUE(logHasPrefix("PNG: library error: ")) << memoryLog();
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, "GIF89a not a png at all").ok);
    EXPECT_TRUE(logHasPrefix("PNG: library error: ")) << memoryLog();
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, "").ok);

    // A damaged ancillary chunk is only a warning.
    size_t text = findPngChunk(png, "gAMA");
    ASSERT_NE(text, std::string::npos);
    std::string damagedText = png;
    // Changing the first data byte of gAMA breaks that chunk's CRC, which the test expects to
    // yield only a warning while decoding succeeds.
    damagedText[text + 8] ^= 0x55;
    Decoded decoded = decodeAs(K_IMAGE_PNG, damagedText);
    EXPECT_TRUE(decoded.ok);
    EXPECT_TRUE(logHasPrefix("PNG: library warning: ")) << memoryLog();
}

TEST(PngDecode, ImagesLargerThanTheBufferFail) {
    Fixtures fixtures;
    std::string png = fixtures.make("x.png", Fixtures::kOpaque, "PNG24:");
    // Width and height become 3000 each, that is 9,000,000 pixels. The next five bytes, depth
    // through interlace, are copied from the original IHDR.
    std::string header = be32(3000) + be32(3000) + png.substr(24, 5);
    // The original IHDR ends at byte 33 (8 + 4 + 4 + 13 data + 4 CRC), so the rest of the file
    // follows the new chunk unchanged.
    std::string huge = png.substr(0, 8) + pngChunk("IHDR", header) + png.substr(33);
    EXPECT_FALSE(decodeAs(K_IMAGE_PNG, huge).ok);
    EXPECT_TRUE(logHas("PNG: image of 3000x3000 pixels does not fit the pixel buffer, ERROR")) << memoryLog();
}

TEST(PngDecode, AChunkClaimingGigabytesGetsNoBufferOfThatSize) {
#if defined(__SANITIZE_ADDRESS__)
    // Static, so the hooks are installed only once even when the test runs repeatedly in one
    // process.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(noteRequest, noteRelease) != 0;
    ASSERT_TRUE(hooked);
    Fixtures fixtures;
    std::string png = fixtures.make("x.png", Fixtures::kOpaque, "PNG24:");
    const char* kinds[] = {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT", "pCAL", "prVt"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        // 1.7 GB announced, a few bytes there: the file ends inside the chunk.
        std::string bomb = png.substr(0, 33) + be32(0x67414D25) + kind + "date:created";
        largestRequest = 0;
        // Recording covers only the decode, so the fixture's own allocations are not counted.
        recording = true;
        Decoded decoded = decodeAs(K_IMAGE_PNG, bomb);
        recording = false;
        EXPECT_FALSE(decoded.ok);
        // The decoder may allocate for the few bytes present, but never anything near the
        // announced length; the limit is 1,048,576 bytes.
        EXPECT_LT(largestRequest, size_t{1} << 20);
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
#endif
}
