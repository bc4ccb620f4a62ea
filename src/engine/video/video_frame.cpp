/*
 * Converts one decoded Theora picture into 32-bit ARGB pixels of the size videoFrameLayout
 * computes for it. libyuv converts the colour according to the stream's chroma subsampling. With
 * stacked alpha, the lower half of the picture then supplies each pixel's alpha from the blue it
 * would convert to, using integer tables built once. With colour alpha, each pixel's own lowest
 * byte becomes its alpha.
 */
#include "video_frame.h"

#include <libyuv/convert_argb.h>

#include <algorithm>

namespace glint {

namespace {

// The blue of BT.601 as integer tables: a luma term offset by 1024, a
// chroma term, and a clamp back to 0-255 placed in the alpha byte.
struct AlphaTables {
    int luma[256];
    int chroma[256];
    uint32_t clamp[2048];

    // Indexes stay in range: the lowest is 1006 + (-258) = 748 and the highest 1302 + 256 = 1558,
    // both inside the 2048 clamp entries; luma 16 with chroma 128 gives 1024, which clamps to 0.
    AlphaTables() {
        for (int v = 0; v < 256; ++v) {
            luma[v] = 1024 + static_cast<int>(1.1643835 * (v - 16));
            chroma[v] = static_cast<int>(2.017232 * (v - 128));
        }
        for (int i = 0; i < 2048; ++i)
            clamp[i] = static_cast<uint32_t>(std::clamp(i - 1024, 0, 255)) << 24;
    }
};

// Built on first use; initialising a function-local static is thread-safe in C++11.
const AlphaTables& alphaTables() {
    static const AlphaTables tables;
    return tables;
}

// Starts at 2, so sizes 0 to 2 all give 2; a size of 300 gives 512.
uint32_t powerOfTwoCovering(uint32_t size) {
    uint32_t power = 2;
    while (power < size)
        power *= 2;
    return power;
}

// These shifts map luma coordinates to chroma coordinates: 420 halves both ways, 422 only across,
// and 444 neither.
int chromaShiftX(const th_info& info) { return info.pixel_fmt == TH_PF_444 ? 0 : 1; }
int chromaShiftY(const th_info& info) { return info.pixel_fmt == TH_PF_420 ? 1 : 0; }

// The product is taken as ptrdiff_t, so a large row number times the stride does not overflow int.
const unsigned char* row(const th_img_plane& plane, uint32_t y) {
    return plane.data + static_cast<std::ptrdiff_t>(y) * plane.stride;
}

void convertColour(const th_info& info, const th_ycbcr_buffer planes, uint32_t rows, const KVideoFrameLayout& layout,
                   uint32_t* pixels) {
    int sx = chromaShiftX(info), sy = chromaShiftY(info);
    // Each plane pointer starts at the picture's top-left corner, the chroma ones scaled by the
    // shifts; in 420 a picture at (8, 6) starts its chroma at (4, 3).
    const unsigned char* y = row(planes[0], info.pic_y) + info.pic_x;
    const unsigned char* cb = row(planes[1], info.pic_y >> sy) + (info.pic_x >> sx);
    const unsigned char* cr = row(planes[2], info.pic_y >> sy) + (info.pic_x >> sx);
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    // Output rows are packed, with a stride of exactly width * 4 bytes.
    int width = static_cast<int>(layout.width), height = static_cast<int>(rows), stride = width * 4;
    switch (info.pixel_fmt) {
    case TH_PF_444:
        libyuv::I444ToARGB(y, planes[0].stride, cb, planes[1].stride, cr, planes[2].stride, out, stride, width, height);
        break;
    case TH_PF_422:
        libyuv::I422ToARGB(y, planes[0].stride, cb, planes[1].stride, cr, planes[2].stride, out, stride, width, height);
        break;
    // 420 and any other format take this branch.
    default:
        libyuv::I420ToARGB(y, planes[0].stride, cb, planes[1].stride, cr, planes[2].stride, out, stride, width, height);
        break;
    }
}

// The lower half of the picture is a grey picture of the alpha: each
// output row takes the blue that its counterpart below would convert to.
void applyStackedAlpha(const th_info& info, const th_ycbcr_buffer planes, uint32_t rows,
                       const KVideoFrameLayout& layout, uint32_t* pixels) {
    const AlphaTables& t = alphaTables();
    int sx = chromaShiftX(info), sy = chromaShiftY(info);
    for (uint32_t i = 0; i < rows; ++i) {
        // Row i reads from layout.height rows below the picture's top, clamped to the last decoded
        // row when the lower half is short.
        uint32_t source = std::min(info.pic_y + layout.height + i, info.frame_height - 1);
        const unsigned char* y = row(planes[0], source) + info.pic_x;
        const unsigned char* cb = row(planes[1], source >> sy);
        uint32_t* out = pixels + static_cast<size_t>(i) * layout.width;
        for (uint32_t x = 0; x < layout.width; ++x) {
            // Cb is indexed by the absolute column, so the shift lands on the chroma plane's own
            // grid; blue needs only luma and Cb.
            int index = t.luma[y[x]] + t.chroma[cb[(info.pic_x + x) >> sx]];
            // The RGB bytes that convertColour wrote are kept, and only the alpha byte is
            // replaced.
            out[x] = (out[x] & 0xFFFFFFu) | t.clamp[index];
        }
    }
}

// Multiplying by 0x01000001 adds the lowest byte shifted into the top byte: 0x00123456 becomes
// 0x56123456.
void applyColorAlpha(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0xFFFFFFu) * 0x01000001u;
}

} // namespace

KVideoFrameLayout videoFrameLayout(const th_info& info, bool stackedAlpha, bool colorAlpha) {
    KVideoFrameLayout layout;
    layout.stackedAlpha = stackedAlpha;
    layout.colorAlpha = colorAlpha;
    // The width rounds down to even and the height rounds up to even: 101 rows give 102, and with
    // stacked alpha a 200-row picture gives 100.
    layout.width = info.pic_width & ~1u;
    uint32_t height = stackedAlpha ? info.pic_height / 2 : info.pic_height;
    layout.height = (height + 1) & ~1u;
    // A single square power of two covers both sides; for example, 640x360 gives 1024.
    layout.textureSize = powerOfTwoCovering(std::max(layout.width, layout.height));
    return layout;
}

void convertVideoPicture(const th_info& info, const th_ycbcr_buffer planes, const KVideoFrameLayout& layout,
                         uint32_t* pixels) {
    // An odd picture height rounds up past the picture; the decoded frame
    // may end there.
    uint32_t available = info.frame_height > info.pic_y ? info.frame_height - info.pic_y : 0;
    uint32_t rows = std::min(layout.height, available);
    // An empty picture leaves the pixels untouched.
    if (layout.width == 0 || rows == 0)
        return;
    convertColour(info, planes, rows, layout, pixels);
    // Both alpha passes rewrite only the top byte of what convertColour wrote; with both flags
    // set, colour alpha runs last and its alpha wins.
    if (layout.stackedAlpha)
        applyStackedAlpha(info, planes, rows, layout, pixels);
    if (layout.colorAlpha)
        applyColorAlpha(pixels, static_cast<size_t>(layout.width) * rows);
}

} // namespace glint
