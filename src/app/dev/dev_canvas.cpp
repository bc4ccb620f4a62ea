/*
 * Draws the tools' shapes and lettering through the current quad batch, all from one texture that
 * ready() builds once. The texture holds the 95 printable ASCII glyphs of the built-in font side
 * by side, each in a 6-pixel cell 8 pixels tall, then one solid white cell. fill and line stretch
 * a single texel of the white cell over their corners and tint it with the colour, while text
 * takes each glyph's area of its cell at the given scale. Every drawing method returns without
 * drawing until ready() has succeeded, but the static measures (textWidth, lineHeight, columns,
 * wrap) need neither texture nor batch.
 */
#include "dev_canvas.h"

#include "dev_font.h"
#include "engine/render/quad_batch.h"
#include "engine/render/texture.h"

#include <cmath>
#include <vector>

namespace glint {

namespace {

// Cell n of the atlas holds character 32 + n, so space is cell 0 and '~' (126) is cell 94.
constexpr int kFirstChar = 32;
constexpr int kGlyphCount = 95;
constexpr int kWhiteCell = kGlyphCount;     // a solid cell after the glyphs
constexpr int kAtlasCellWidth = kDevCellWidth;
constexpr int kAtlasHeight = kDevGlyphHeight + 1;
// 96 cells of 6 pixels make the atlas 576 pixels wide.
constexpr int kAtlasWidth = (kGlyphCount + 1) * kAtlasCellWidth;

// Inside the white cell, away from its edges.
constexpr float kWhiteX = kWhiteCell * kAtlasCellWidth + 2, kWhiteY = 2;

// Characters below 32 or above 126 take the cell of '?'. For example 'A' (65) maps to cell 33, and
// a tab (9) maps to cell 31. A byte of multi-byte UTF-8 text is either negative (signed char) or
// above 126, so it also shows as '?'.
int cellOf(char c) { return c < kFirstChar || c > 126 ? '?' - kFirstChar : c - kFirstChar; }

} // namespace

// Defined here, where KTexture is a complete type, because the unique_ptr member must be able to
// destroy it.
DevCanvas::DevCanvas() = default;
DevCanvas::~DevCanvas() = default;

// A failed createFromPixels leaves texture_ null, so the next call builds the atlas again.
bool DevCanvas::ready() {
    if (!KQuadBatch::current())
        return false;
    if (texture_)
        return true;
    // Unset pixels stay 0 (transparent), and set pixels become opaque white, so the quad's colour
    // alone decides what shows.
    std::vector<uint32_t> pixels(static_cast<size_t>(kAtlasWidth) * kAtlasHeight, 0);
    for (int cell = 0; cell <= kWhiteCell; ++cell) {
        for (int y = 0; y < kAtlasHeight; ++y) {
            for (int x = 0; x < kAtlasCellWidth; ++x) {
                // The white cell sets every pixel of its column, its last row included. Glyph
                // cells ask the font pixel by pixel.
                bool set = cell == kWhiteCell || devGlyphPixel(static_cast<char>(cell + kFirstChar), x, y);
                if (set)
                    pixels[static_cast<size_t>(y) * kAtlasWidth + cell * kAtlasCellWidth + x] = 0xFFFFFFFFu;
            }
        }
    }
    auto texture = std::make_unique<KTexture>();
    if (!texture->createFromPixels(pixels.data(), kAtlasWidth, kAtlasHeight, 0, 0, true))
        return false;
    texture_ = std::move(texture);
    return true;
}

// Returns at once for a zero or negative width or height.
void DevCanvas::fill(float x, float y, float width, float height, uint32_t colour) {
    KQuadBatch* batch = KQuadBatch::current();
    if (!batch || !texture_ || width <= 0 || height <= 0)
        return;
    batch->setState(texture_.get(), K_BLEND_ALPHA, K_PRIMITIVE_QUADS);
    // All four corners sample the same white texel, so the rectangle shows the flat colour.
    const KQuadPoint texels[4] = {{kWhiteX, kWhiteY}, {kWhiteX + 1, kWhiteY}, {kWhiteX + 1, kWhiteY + 1},
                                  {kWhiteX, kWhiteY + 1}};
    const KQuadPoint corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    batch->addQuad(texels, corners, colour);
}

// Lines shorter than 0.001 are skipped because their direction cannot be normalised (the division
// by length below).
void DevCanvas::line(float x1, float y1, float x2, float y2, float width, uint32_t colour) {
    KQuadBatch* batch = KQuadBatch::current();
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!batch || !texture_ || length < 0.001f)
        return;
    // Half the width to each side, and half a width past each end so that
    // the lines of an outline meet at its corners.
    const float ux = dx / length * width * 0.5f, uy = dy / length * width * 0.5f;
    batch->setState(texture_.get(), K_BLEND_ALPHA, K_PRIMITIVE_QUADS);
    const KQuadPoint texels[4] = {{kWhiteX, kWhiteY}, {kWhiteX + 1, kWhiteY}, {kWhiteX + 1, kWhiteY + 1},
                                  {kWhiteX, kWhiteY + 1}};
    // (ux, uy) runs along the line and (uy, -ux) across it. Example: from (0,0) to (10,0), 2 wide,
    // gives ux 1 and uy 0, and the corners (-1,-1), (11,-1), (11,1), (-1,1) form a 12 x 2
    // rectangle.
    const KQuadPoint corners[4] = {{x1 - ux + uy, y1 - uy - ux},
                                   {x2 + ux + uy, y2 + uy - ux},
                                   {x2 + ux - uy, y2 + uy + ux},
                                   {x1 - ux - uy, y1 - uy + ux}};
    batch->addQuad(texels, corners, colour);
}

void DevCanvas::text(float x, float y, const std::string& text, uint32_t colour, int scale) {
    KQuadBatch* batch = KQuadBatch::current();
    if (!batch || !texture_)
        return;
    batch->setState(texture_.get(), K_BLEND_ALPHA, K_PRIMITIVE_QUADS);
    const auto s = static_cast<float>(scale);
    // Whole pixels, so that every glyph pixel lands on a screen pixel.
    x = std::round(x);
    y = std::round(y);
    for (char c : text) {
        if (c != ' ') {
            const auto left = static_cast<float>(cellOf(c) * kAtlasCellWidth);
            // Spaces draw nothing but still advance one cell. Example: at scale 2, a text starting
            // at x 10 puts its second character at x 22.
            batch->addRect(left, 0, left + kDevGlyphWidth, kDevGlyphHeight, x, y, s, s, colour);
        }
        x += kDevCellWidth * s;
    }
}

void DevCanvas::label(float x, float y, const std::string& text, uint32_t colour, int scale) {
    const auto s = static_cast<float>(scale);
    // The band starts one scaled font pixel above and left of the rounded text and is one such
    // pixel wider than the text. It is a full line height tall (9 font pixels against the 7-pixel
    // glyphs) and drawn at alpha 190.
    fill(std::round(x) - s, std::round(y) - s, textWidth(text, scale) + s, lineHeight(scale), devColour(0, 0, 0, 190));
    this->text(x, y, text, colour, scale);
}

float DevCanvas::textWidth(const std::string& text, int scale) {
    // Counts bytes, as text() draws one cell per byte.
    return static_cast<float>(text.size() * kDevCellWidth * scale);
}

float DevCanvas::lineHeight(int scale) { return static_cast<float>(kDevCellHeight * scale); }

size_t DevCanvas::columns(float width, int scale) {
    const float cell = static_cast<float>(kDevCellWidth * scale);
    // Never below 1, so wrap always moves forward. Example: width 100 at scale 2 gives cells of 12
    // and 8 columns.
    return width < cell ? 1 : static_cast<size_t>(width / cell);
}

std::vector<std::string> DevCanvas::wrap(const std::string& text, float width, int scale) {
    const size_t fits = columns(width, scale);
    std::vector<std::string> lines;
    size_t at = 0;
    // Example with fits 10 and "open the red door": the last space at or before index 10 is at 8,
    // which lies past 5 (half of fits), so the first line is "open the". The space is dropped, and
    // the remaining "red door" fits on one line. Text with no such space is cut at exactly fits
    // characters, and empty text gives one empty line.
    while (text.size() - at > fits) {
        const size_t space = text.rfind(' ', at + fits);
        const bool atSpace = space != std::string::npos && space > at + fits / 2;
        const size_t end = atSpace ? space : at + fits;
        lines.push_back(text.substr(at, end - at));
        at = atSpace ? end + 1 : end;
    }
    lines.push_back(text.substr(at));
    return lines;
}

} // namespace glint
