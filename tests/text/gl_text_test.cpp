// Text drawn for real on the headless display and read back: every glyph's
// texels must land on the pixels the font's metrics give, and nothing else
// may be lit.
#include "engine/images/image_buffer.h"
#include "engine/images/image_handler.h"
#include "engine/render/quad_batch.h"
#include "engine/text/text.h"
#include "engine/text/text_encoding.h"
#include "font_fixtures.h"
#include "support/gl_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace glint::test {
namespace {

// The pixel rectangle a glyph is expected to cover, exclusive on the right and bottom edges,
// together with the glyph whose texels fill it.
struct Box {
    int x, y, width, height;
    const KGlyph* glyph;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Opens a 160x64 window and loads the baked DejaVu font. The font's first page is kept decoded as
// 32-bit pixels, so expected intensities come from the image file rather than from the GL texture.
class TextRenderTest : public GlWindowTest {
protected:
    void SetUp() override {
        open(kWidth, kHeight, kWidth, kHeight);
        const FontFiles& files = bakedDejaVu();
        ASSERT_TRUE(font.loadFont(files.descriptor.c_str(), files.page0.c_str()));
        // The page as the image decoder sees it, independent of any drawing.
        std::string png = readFile(files.page0);
        KImageInfo info;
        ASSERT_TRUE(imageHandlerForFormat(K_IMAGE_PNG)->decode(png.data(), png.size(), &info, true));
        pageWidth = static_cast<int>(info.width);
        // The decoder's output is copied into page, so the test keeps its own pixels for the whole
        // test.
        page.assign(imagePixelBuffer, imagePixelBuffer + info.width * info.height);
    }

    // Where the metrics put each glyph of an ASCII line drawn from (x, y).
    std::vector<Box> boxesOf(const char* text, int x, int y) const {
        std::vector<Box> boxes;
        // Follows the pen the way drawing does. Each character after the first moves the pen by
        // its xOffset, and its box starts at the pen and at y + yOffset. The box is sized by the
        // glyph's inclusive texel cell, so x1 8 and x2 15 give width 8, and the pen then moves by
        // the advance.
        for (const char* c = text; *c; ++c) {
            const KGlyph* g = font.findGlyph(static_cast<unsigned char>(*c));
            if (c != text)
                x += g->xOffset;
            boxes.push_back({x, y + g->yOffset, g->x2 - g->x1 + 1, g->y2 - g->y1 + 1, g});
            x += g->advance;
        }
        return boxes;
    }

    uint32_t texelAlpha(const KGlyph& g, int dx, int dy) const {
        // The alpha is the top byte of the page pixel at the glyph's texel origin plus the offset
        // into its box.
        return page[static_cast<size_t>(g.y1 + dy) * pageWidth + g.x1 + dx] >> 24;
    }

    static constexpr int kWidth = 160, kHeight = 64;
    KText font;
    std::vector<uint32_t> page;
    int pageWidth = 0;
};

TEST_F(TextRenderTest, GlyphTexelsLandOnTheirPixelsAndNothingElseIsLit) {
    const char* text = "Hjg!yT";
    // Drawing in pure red means any green or blue in a lit pixel shows a wrong colour.
    font.setColor(rgba(255, 0, 0));
    Readback frame = drawFrame([&] { font.drawLeft(text, 10, 12, 0, 1, 1, K_TEXT_UTF8); });
    std::vector<Box> boxes = boxesOf(text, 10, 12);
    std::vector<int> ink(boxes.size(), 0);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint32_t pixel = frame.at(x, y);
            // Glyphs of a line may overlap (kerning-free bearings); the last drawn wins.
            const Box* owner = nullptr;
            for (const Box& box : boxes)
                owner = box.contains(x, y) ? &box : owner;
            if (!owner) {
                // wrong counts lit pixels outside every box, and it is checked only after each
                // full row.
                wrong += pixel != 0;
                EXPECT_EQ(pixel, 0u) << "lit outside every glyph box at " << x << "," << y;
                continue;
            }
            // The low two bytes must be zero; bits 16..23 carry the red intensity compared below.
            EXPECT_EQ(pixel & 0x00FFFF, 0u) << "the colour is red only, at " << x << "," << y;
            uint32_t alpha = texelAlpha(*owner->glyph, x - owner->x, y - owner->y);
            bool overlapped = false;
            for (const Box& box : boxes)
                overlapped = overlapped || (&box != owner && box.contains(x, y));
            // Where two boxes overlap the blend of both glyphs cannot match one texel, so only the
            // ink count applies there.
            if (!overlapped) {
                // Red at 255 scaled by the texel's coverage should equal the alpha, within 2 for
                // rounding.
                EXPECT_NEAR(static_cast<int>(pixel >> 16), static_cast<int>(alpha), 2) << "at " << x << "," << y;
            }
            // A pixel counts as ink for its owner when its red is above 128.
            ink[static_cast<size_t>(owner - boxes.data())] += (pixel >> 16) > 128;
        }
        // After more than 20 stray pixels the scan stops at the end of that row, which bounds the
        // failure output.
        if (wrong > 20)
            break;
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GT(ink[i], 4) << "glyph " << static_cast<char>(boxes[i].glyph->code) << " is drawn";
    // The bottom of j's box must lie lower than the bottom of H's.
    EXPECT_GT(boxes[1].y + boxes[1].height, boxes[0].y + boxes[0].height) << "j descends below H";
}

TEST_F(TextRenderTest, WrappedBoxPutsEachLineInItsBand) {
    // Two lines, centred in the box from 20 to 70, 20 units apart.
    const float lineHeight = 20;
    Readback frame = drawFrame([&] {
        font.drawTextBox("HIH HIH", -1, 20, 70, 4, K_ALIGN_CENTER, lineHeight, 1, 1);
    });
    // More than 50 wide means one line cannot hold the text, so it wraps after the first HIH.
    ASSERT_GT(font.textWidth("HIH HIH", 0, 1, K_TEXT_UTF8), 50) << "the text must need two lines";
    for (int line = 0; line < 2; ++line) {
        int top = 4 + line * static_cast<int>(lineHeight);
        // With boxes laid out from x 0, the right edge of the last box is the line's ink width.
        std::vector<Box> boxes = boxesOf("HIH", 0, top);
        int width = boxes.back().x + boxes.back().width;
        // Centring puts the line at 20 + (50 - width) / 2.
        float left = 20 + (50 - font.textWidth("HIH", 0, 1, K_TEXT_UTF8)) * 0.5f;
        int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
        for (int y = top; y < top + static_cast<int>(lineHeight); ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Only pixels whose low byte is at least 128 count as ink.
                if ((frame.at(x, y) & 0xFF) < 128)
                    continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        ASSERT_GE(maxX, 0) << "line " << line << " has ink";
        // A tolerance of 1.5 allows for the fractional start that centring can give.
        EXPECT_NEAR(minX, left, 1.5) << "line " << line;
        EXPECT_NEAR(maxX + 1, left + width, 1.5) << "line " << line;
        // The first and last inked rows must be the top and bottom rows of H's box.
        EXPECT_EQ(minY, top + boxes[0].glyph->yOffset) << "H's top at its yOffset below the line top";
        EXPECT_EQ(maxY, top + boxes[0].glyph->yOffset + boxes[0].height - 1);
    }
}

} // namespace
} // namespace glint::test
