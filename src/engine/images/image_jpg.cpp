/*
 * Decodes and encodes JPEG with libjpeg, using memory as the source and destination. A library
 * error longjmps back to the setjmp in decode or encode, which destroys the codec object and
 * returns false. On the normal path readImage or writeImage does the work, and the codec is
 * destroyed afterwards. Decoded rows land in the thread's decode target as opaque pixels, while
 * encoding reads the shared imagePixelBuffer.
 */
#include "image_jpg.h"

#include "image_buffer.h"
#include "image_bytes.h"
#include "image_output.h"
#include "jpeg_memory.h"
#include "engine/system/log.h"

#include <algorithm>
#include <memory>

namespace glint {

namespace {

// Only plain data lives between setjmp and a library error's longjmp; the
// decompressor's own pool holds the row buffer.
bool readImage(jpeg_decompress_struct& decompressor, KImageInfo* info) {
    jpeg_read_header(&decompressor, TRUE);
    // The size is checked right after the header, before decompression starts writing rows.
    if (!imageFitsPixelBuffer("Jpeg", decompressor.image_width, decompressor.image_height))
        return false;
    jpeg_start_decompress(&decompressor);
    int components = decompressor.output_components;
    // Only greyscale or RGB output is accepted; a 4-component image is refused.
    if (components != 1 && components != 3) {
        logMessage("Jpeg: unsupported number of color components (%d)", components);
        return false;
    }
    uint32_t width = decompressor.output_width;
    // The one-row buffer comes from the image pool and is freed with the decompressor.
    JSAMPARRAY row = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE,
                                                       width * static_cast<uint32_t>(components), 1);
    while (decompressor.output_scanline < decompressor.output_height) {
        // out is taken before reading, because jpeg_read_scanlines advances output_scanline.
        uint32_t* out = imageDecodeTarget() + size_t{decompressor.output_scanline} * width;
        jpeg_read_scanlines(&decompressor, row, 1);
        const JSAMPLE* in = row[0];
        // One loop per kind: the test would otherwise be made at every pixel.
        if (components == 1) {
            // Grey samples are repeated into all three channels.
            for (uint32_t x = 0; x < width; ++x)
                out[x] = opaquePixel(in[x], in[x], in[x]);
        } else {
            for (uint32_t x = 0; x < width; ++x, in += 3)
                out[x] = opaquePixel(in[0], in[1], in[2]);
        }
    }
    jpeg_finish_decompress(&decompressor);
    *info = KImageInfo{width, decompressor.output_height, 0, 1};
    return true;
}

bool writeImage(jpeg_compress_struct& compressor, const KImageInfo* info, int quality) {
    compressor.image_width = info->width;
    compressor.image_height = info->height;
    // Only three RGB components are written, so any alpha in the pixels is dropped.
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    JSAMPARRAY row = (*compressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&compressor), JPOOL_IMAGE,
                                                     info->width * 3, 1);
    while (compressor.next_scanline < compressor.image_height) {
        // Rows come from the shared imagePixelBuffer, with red from bits 16 to 23, green from 8 to
        // 15 and blue from 0 to 7.
        const uint32_t* in = imagePixelBuffer + size_t{compressor.next_scanline} * info->width;
        JSAMPLE* out = row[0];
        for (uint32_t x = 0; x < info->width; ++x, out += 3) {
            out[0] = static_cast<JSAMPLE>(in[x] >> 16);
            out[1] = static_cast<JSAMPLE>(in[x] >> 8);
            out[2] = static_cast<JSAMPLE>(in[x]);
        }
        jpeg_write_scanlines(&compressor, row, 1);
    }
    jpeg_finish_compress(&compressor);
    return true;
}

} // namespace

bool KImageHandlerJpg::decode(const void* data, size_t size, KImageInfo* info, bool) {
    jpeg_decompress_struct decompressor;
    JpegErrorManager errors;
    decompressor.err = jpegErrors(&errors);
    // setjmp returns nonzero when the error manager jumps back after a library error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    jpeg_create_decompress(&decompressor);
    jpegMemorySource(&decompressor, data, size);
    // readImage's own false returns also reach the destroy call below.
    bool decoded = readImage(decompressor, info);
    jpeg_destroy_decompress(&decompressor);
    return decoded;
}

bool KImageHandlerJpg::encode(uint8_t** output, size_t* outputSize, const KImageInfo* info, int quality) {
    if (!imageCanEncode("Jpeg", info))
        return false;
    // A 100 x 100 image gets 64096 bytes.
    size_t capacity = size_t{info->width} * info->height * 6 + 4096;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[capacity]);
    jpeg_compress_struct compressor;
    JpegErrorManager errors;
    compressor.err = jpegErrors(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&compressor);
        return false;
    }
    jpeg_create_compress(&compressor);
    jpegMemoryDestination(&compressor, buffer.get(), capacity);
    writeImage(compressor, info, quality);
    // This is the number of bytes the compressor put into buffer.
    size_t written = jpegMemoryDestinationSize(&compressor);
    jpeg_destroy_compress(&compressor);
    *output = new uint8_t[written];
    // The caller receives an exact-size copy allocated with new[].
    std::copy(buffer.get(), buffer.get() + written, *output);
    *outputSize = written;
    return true;
}

} // namespace glint
