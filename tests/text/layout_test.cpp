// Lines, alignment and reveal of text boxes, on DejaVu Sans as the tool
// bakes it and on hand-made fonts whose metrics make positions exact.
#include "engine/text/text.h"
#include "engine/text/text_encoding.h"
#include "font_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace glint::test {
namespace {

// Each byte becomes one code unit, so the input must be ASCII.
std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Keeps only the text of each line, for comparing against greedyLines.
std::vector<std::u32string> textsOf(const std::vector<DrawnLine>& lines) {
    std::vector<std::u32string> texts;
    for (const DrawnLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

// The suite shares two fonts: DejaVu as the tool bakes it, and plain, a fixture font whose exact
// metrics make positions predictable.
class LayoutTest : public testing::Test {
protected:
    // Built once for the whole suite; a failing ASSERT here fails the suite setup.
    static void SetUpTestSuite() {
        dir = new TempDir();
        const FontFiles& baked = bakedDejaVu();
        dejaVu = new KText();
        ASSERT_TRUE(dejaVu->loadFont(baked.descriptor.c_str(), baked.page0.c_str()));
        std::vector<FixtureGlyph> glyphs = plainGlyphs();
        // x moves by 3, y moves by -2 and B lives on page 1, which the xOffset and page-change
        // tests depend on.
        for (FixtureGlyph& g : glyphs) {
            if (g.code == 'x')
                g.xOffset = 3;
            if (g.code == 'y')
                g.xOffset = -2;
            if (g.code == 'B')
                g.page = 1;
        }
        // Two pages, so B's page exists.
        FontFiles files = writeFixtureFont(dir->path(), "plain", glyphs, 2);
        plain = new KText();
        ASSERT_TRUE(plain->loadFont(files.descriptor.c_str(), files.page0.c_str()));
    }
    static void TearDownTestSuite() {
        delete dejaVu;
        delete plain;
        delete dir;
    }
    // Resets plain's lineSpacing after each test, since tests that change it share the font.
    void TearDown() override { plain->lineSpacing = 0; }

    // Width of an ASCII text on DejaVu.
    static float width(const std::string& text) { return dejaVu->textWidth(text.c_str(), 0, 1, K_TEXT_UTF8); }

    // Lines filled word by word while they fit, an over-long word alone.
    static std::vector<std::u32string> greedyLines(const std::string& paragraph, float box) {
        std::vector<std::u32string> lines;
        std::istringstream words(paragraph);
        std::string line, word;
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // A first word always goes on the line, however wide. Otherwise the candidate's width
            // is cut to hundredths and compared with the box rounded to hundredths: for a box of
            // 151.5 the limit is 15150, so a width of 151.503 still fits.
            if (line.empty() || std::trunc(width(candidate) * 100) <= std::trunc(box * 100 + 0.5f)) {
                line = candidate;
            } else {
                lines.push_back(u32(line));
                line = word;
            }
        }
        lines.push_back(u32(line));
        return lines;
    }

    // Draws at top 50, with line height -1 taking the font's own height and scaleY 1, and returns
    // the recorded quads grouped into lines.
    static std::vector<DrawnLine> drawBox(KText& font, const std::string& text, float x1, float x2, int alignment,
                                          int maxChars = -1, float scaleX = 1) {
        QuadRecorder recorder;
        font.drawTextBox(text.c_str(), maxChars, x1, x2, 50, alignment, -1, scaleX, 1);
        return linesOf(font, recorder.finish());
    }

    static TempDir* dir;
    static KText* dejaVu;
    static KText* plain;
};

TempDir* LayoutTest::dir = nullptr;
KText* LayoutTest::dejaVu = nullptr;
KText* LayoutTest::plain = nullptr;

const std::string kFox = "the quick brown fox jumps over the lazy dog and keeps running far away";

TEST_F(LayoutTest, WrapsAtTheBoxWidth) {
    // 151.5 is a fractional width, which checks the rounding in greedyLines.
    for (float box : {60.0f, 100.0f, 151.5f}) {
        SCOPED_TRACE(box);
        std::vector<std::u32string> expected = greedyLines(kFox, box);
        // At least three lines, so wrapping happens more than once.
        ASSERT_GT(expected.size(), 2u);
        std::vector<DrawnLine> lines = drawBox(*dejaVu, kFox, 10, 10 + box, K_ALIGN_LEFT);
        EXPECT_EQ(textsOf(lines), expected);
        float widest = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FLOAT_EQ(lines[i].x.front(), 10) << "line " << i << " starts at x1";
            // With the font's height and no lineSpacing, line i starts at 50 + i x height.
            EXPECT_FLOAT_EQ(lines[i].y, 50 + static_cast<float>(i * dejaVu->height()));
            std::string ascii(expected[i].begin(), expected[i].end());
            EXPECT_LE(width(ascii), box);
            widest = std::max(widest, width(ascii));
        }
        // The measured width is the widest line; the height is the line count times the font
        // height.
        KTextBoxSize size = dejaVu->measureTextBox(kFox.c_str(), box, -1, 1, 1);
        EXPECT_FLOAT_EQ(size.width, widest);
        EXPECT_FLOAT_EQ(size.height, static_cast<float>(expected.size() * dejaVu->height()));
    }
}

TEST_F(LayoutTest, AlignsEachLine) {
    const std::string text = "left right and centre";
    // Just wider than "left right", so those two words share the first line and the rest wraps.
    const float box = width("left right") + 2;
    std::vector<std::u32string> expected = greedyLines(text, box);
    for (int alignment : {K_ALIGN_LEFT, K_ALIGN_RIGHT, K_ALIGN_CENTER}) {
        std::vector<DrawnLine> lines = drawBox(*dejaVu, text, 20, 20 + box, alignment);
        ASSERT_EQ(textsOf(lines), expected);
        for (size_t i = 0; i < lines.size(); ++i) {
            float w = width(std::string(expected[i].begin(), expected[i].end()));
            // Left starts at x1, right ends at x2, and centre splits the leftover space equally on
            // both sides.
            float x = alignment == K_ALIGN_LEFT ? 20 : alignment == K_ALIGN_RIGHT ? 20 + box - w : 20 + (box - w) / 2;
            EXPECT_FLOAT_EQ(lines[i].x.front(), x) << "alignment " << alignment << " line " << i;
        }
    }
}

TEST_F(LayoutTest, OverLongWordIsNotBroken) {
    const std::string text = "go supercalifragilisticexpialidocious now";
    const float box = 80;
    ASSERT_GT(width("supercalifragilisticexpialidocious"), box);
    // Justify is used so that the lone over-long word shows it is neither broken nor stretched.
    std::vector<DrawnLine> lines = drawBox(*dejaVu, text, 0, box, K_ALIGN_JUSTIFY);
    EXPECT_EQ(textsOf(lines), (std::vector<std::u32string>{U"go", U"supercalifragilisticexpialidocious", U"now"}));
    // The box measures as wide as its widest line, even when that line is wider than the box.
    EXPECT_FLOAT_EQ(dejaVu->measureTextBox(text.c_str(), box, -1, 1, 1).width,
                    width("supercalifragilisticexpialidocious"));
}

TEST_F(LayoutTest, JustifiesAllButTheLastLineOfEachParagraph) {
    const std::string first = "the quick brown fox jumps over the lazy dog again";
    const std::string second = "a second paragraph that is longer than one line";
    const std::string text = first + "\n" + second;
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // The box grows with scaleX, so the same words fit as in an unscaled box of 130, which
        // greedyLines uses.
        const float box = 130 * scale;
        std::vector<std::u32string> expected = greedyLines(first, 130);
        const size_t firstCount = expected.size();
        for (const std::u32string& line : greedyLines(second, 130))
            expected.push_back(line);
        std::vector<DrawnLine> justified = drawBox(*dejaVu, text, 5, 5 + box, K_ALIGN_JUSTIFY, -1, scale);
        std::vector<DrawnLine> left = drawBox(*dejaVu, text, 5, 5 + box, K_ALIGN_LEFT, -1, scale);
        ASSERT_EQ(textsOf(justified), expected);
        ASSERT_EQ(textsOf(left), expected);
        for (size_t i = 0; i < expected.size(); ++i) {
            // The last line of each paragraph is the one ending the first paragraph or the whole
            // text.
            bool last = i + 1 == firstCount || i + 1 == expected.size();
            if (last) {
                EXPECT_EQ(justified[i].x, left[i].x) << "line " << i << " keeps its natural spacing";
                continue;
            }
            EXPECT_FLOAT_EQ(justified[i].x.front(), 5);
            const KGlyph* end = dejaVu->findGlyph(static_cast<int32_t>(expected[i].back()));
            // A full line's last glyph ends at the box edge: its pen x plus its scaled advance.
            EXPECT_NEAR(justified[i].x.back() + end->advance * scale, 5 + box, 0.02) << "line " << i << " is full";
        }
    }
}

TEST_F(LayoutTest, CjkBreaksBetweenAnyTwoCharacters) {
    const std::string text = "日本語の文章です";
    // Each plain glyph advances 10, so a box of 35 holds three characters and not four.
    std::vector<DrawnLine> left = drawBox(*plain, text, 0, 35, K_ALIGN_LEFT);
    EXPECT_EQ(textsOf(left), (std::vector<std::u32string>{U"日本語", U"の文章", U"です"}));
    EXPECT_EQ(left[0].x, (std::vector<float>{0, 10, 20}));

    std::vector<DrawnLine> justified = drawBox(*plain, text, 0, 35, K_ALIGN_JUSTIFY);
    ASSERT_EQ(justified.size(), 3u);
    // 35 - 30 leaves 5, spread over two gaps: 2.5 each, so 0, 12.5, 25.
    EXPECT_EQ(justified[0].x, (std::vector<float>{0, 12.5f, 25})) << "stretched by letter spacing";
    EXPECT_EQ(justified[1].x, (std::vector<float>{0, 12.5f, 25}));
    EXPECT_EQ(justified[2].x, (std::vector<float>{0, 10})) << "the last line is not stretched";

    // abcdefghijkl is 120 wide, too wide for the box, yet it stays whole on the line after the CJK
    // character.
    EXPECT_EQ(textsOf(drawBox(*plain, "日abcdefghijkl", 0, 35, K_ALIGN_LEFT)),
              (std::vector<std::u32string>{U"日", U"abcdefghijkl"}))
        << "a CJK character before an over-long word stands alone";
    // The space breaks after ab, three CJK characters fill 30 of 35, and the last one wraps.
    EXPECT_EQ(textsOf(drawBox(*plain, "ab 日本語は", 0, 35, K_ALIGN_LEFT)),
              (std::vector<std::u32string>{U"ab", U"日本語", U"は"}));
}

TEST_F(LayoutTest, MaxCharsRevealsTheFirstCharacters) {
    const std::string text = "Hello wonderful world";
    // Only wonderful fits on its line, so Hello, wonderful and world each get a line.
    const float box = width("wonderful") + 1;
    ASSERT_EQ(greedyLines(text, box).size(), 3u);
    const std::pair<int, std::u32string> cases[] = {
        {5, U"Hello"}, {7, U"Hellow"}, {0, U""}, {-1, U"Hellowonderfulworld"}, {500, U"Hellowonderfulworld"}};
    for (const auto& [maxChars, shown] : cases) {
        std::vector<DrawnLine> lines = drawBox(*dejaVu, text, 0, box, K_ALIGN_CENTER, maxChars);
        std::u32string drawn;
        for (const DrawnLine& line : lines)
            drawn += line.text;
        EXPECT_EQ(drawn, shown) << "maxChars " << maxChars;
        if (maxChars == 5) {
            ASSERT_EQ(lines.size(), 1u) << "later lines are not drawn at all";
            // The line is centred on its full width of Hello, even with characters cut.
            EXPECT_FLOAT_EQ(lines[0].x.front(), (box - width("Hello")) / 2) << "placed as the whole line";
        }
    }
    // The four characters are a, b, the line feed and c.
    std::vector<DrawnLine> lines = drawBox(*plain, "ab\ncd", 0, 100, K_ALIGN_LEFT, 4);
    EXPECT_EQ(textsOf(lines), (std::vector<std::u32string>{U"ab", U"c"})) << "the line feed counts as a character";
}

TEST_F(LayoutTest, LineHeightAndSpacing) {
    plain->lineSpacing = 4;
    // Two lines step (20 + 4) x 1.5 = 36 each, minus the trailing 4: 68.
    EXPECT_FLOAT_EQ(plain->measureTextBox("aaaa bbbb", 45, 20, 1, 1.5f).height, 2 * (20 + 4) * 1.5f - 4);
    EXPECT_FLOAT_EQ(plain->measureTextBox("aaaa bbbb", 45, -1, 1, 1.5f).height, 2 * (20 + 4) * 1.5f - 4)
        << "a negative line height is the font's";
    // The width is the wider line, aaaa, at 40.
    EXPECT_FLOAT_EQ(plain->measureTextBox("aaaa bbbb", 45, 20, 1, 1).width, 40);
    EXPECT_FLOAT_EQ(plain->measureTextBox("", 45, 20, 1, 1).height, 20) << "empty text is one line";
    // The empty middle paragraph is a line of its own: 3 x 24 - 4 = 68.
    EXPECT_FLOAT_EQ(plain->measureTextBox("a\n\nb", 45, 20, 1, 1).height, 3 * 24 - 4) << "an empty paragraph";
    EXPECT_FLOAT_EQ(plain->measureTextBox("a\r\nb\xEF\xBB\xBF", 45, 20, 1, 1).height, 2 * 24 - 4)
        << "CR and the byte-order mark are dropped";

    QuadRecorder recorder;
    plain->drawTextBox("aaaa bbbb", -1, 0, 45, 10, K_ALIGN_LEFT, 20, 1, 1.5f);
    const std::vector<DrawnQuad>& quads = recorder.finish();
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_FLOAT_EQ(quads[0].top, 10);
    // The second line starts 24 x 1.5 = 36 below the first.
    EXPECT_FLOAT_EQ(quads[4].top, 10 + 24 * 1.5f);
    // A glyph cell is 16 texels high, scaled by 1.5 to 24.
    EXPECT_FLOAT_EQ(quads[4].bottom - quads[4].top, 16 * 1.5f);
}

TEST_F(LayoutTest, FirstCharacterXOffsetIsNeverApplied) {
    // x moves the pen by 3 and y by -2 before themselves.
    EXPECT_FLOAT_EQ(plain->textWidth("xyx", 0, 1, K_TEXT_UTF8), 10 + 8 + 13);
    // With 1 as the second argument each character adds one more (11, 9, 14), and scale 2 doubles
    // the sum to 68.
    EXPECT_FLOAT_EQ(plain->textWidth("xyx", 1, 2, K_TEXT_UTF8), (11 + 9 + 14) * 2);
    // For a single character the xOffset does count: 10 + 3 + 1 = 14.
    EXPECT_FLOAT_EQ(plain->charWidth('x', 1), 14);
    EXPECT_FLOAT_EQ(plain->measureTextBox("xyx", 1000, -1, 1, 1).width, 31);
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<float> x;
    };
    // Left: x at 100, y at 110 - 2 = 108, x at 118 + 3 = 121. Right: the text ends at 200, so it
    // starts at 169. Centred: 20.5 - 15.5 = 5. Box: xyx xyx wraps into two identical lines.
    // Scaled: pens 0, 20 - 4 = 16, 36 + 6 = 42.
    const Case cases[] = {
        {"left", [] { plain->drawLeft("xyx", 100, 0, 0, 1, 1, K_TEXT_UTF8); }, {100, 108, 121}},
        {"right", [] { plain->drawRight("xyx", 200, 0, 0, 1, 1, K_TEXT_UTF8); }, {169, 177, 190}},
        {"centred", [] { plain->drawCentered("xyx", 0, 0, 41, 0, 1, 1, K_TEXT_UTF8); }, {5, 13, 26}},
        {"box", [] { plain->drawTextBox("xyx xyx", -1, 0, 35, 0, K_ALIGN_LEFT, -1, 1, 1); }, {0, 0, 8, 8, 21, 21}},
        {"scaled", [] { plain->drawLeft("xyx", 0, 0, 0, 2, 1, K_TEXT_UTF8); }, {0, 16, 42}},
    };
    for (const Case& c : cases) {
        QuadRecorder recorder;
        c.draw();
        std::vector<float> x;
        for (const DrawnQuad& quad : recorder.finish())
            x.push_back(quad.left);
        // Sorting makes the comparison independent of the order in which quads are drawn.
        std::sort(x.begin(), x.end());
        EXPECT_EQ(x, c.x) << c.name;
    }
}

TEST_F(LayoutTest, DrawingWalksEveryEncoding) {
    const char16_t wide[] = u"ab日";
    const int32_t codes[] = {'a', 'b', 0x65E5, 0};
    // The same three characters as in codes, as 16-bit units high byte first, ended by a zero
    // unit.
    const char be[] = {0, 'a', 0, 'b', 0x65, static_cast<char>(0xE5), 0, 0};
    const std::pair<const void*, int> texts[] = {
        {"ab\xE6\x97\xA5", K_TEXT_UTF8}, {wide, K_TEXT_UTF16}, {be, K_TEXT_UTF16BE}, {codes, K_TEXT_CODEPOINTS}};
    for (const auto& [text, encoding] : texts) {
        // Each encoding gives the same three characters, 10 apiece.
        EXPECT_FLOAT_EQ(plain->textWidth(text, 0, 1, encoding), 30) << encoding;
        QuadRecorder recorder;
        plain->drawRight(text, 100, 0, 0, 1, 1, encoding);
        // drawRight emits characters last to first, so the grouped line reads reversed.
        EXPECT_EQ(textsOf(linesOf(*plain, recorder.finish())), std::vector<std::u32string>{U"日ba"})
            << "drawn from the end, encoding " << encoding;
    }
}

TEST_F(LayoutTest, OneDrawCallPerPageChangeAndMissingGlyphsSkipped) {
    // A and # are on page 0 and B on page 1. Each page change starts a new run, and # has no glyph
    // in plainGlyphs.
    const std::pair<const char*, int> cases[] = {{"AABB", 2}, {"ABAB", 4}, {"A#A", 1}};
    for (const auto& [text, calls] : cases) {
        QuadRecorder recorder;
        plain->drawLeft(text, 0, 0, 0, 1, 1, K_TEXT_UTF8);
        const std::vector<DrawnQuad>& quads = recorder.finish();
        EXPECT_EQ(recorder.drawCalls(), calls) << text;
        if (std::string(text) == "A#A") {
            ASSERT_EQ(quads.size(), 2u);
            // The second A is at 10, one A advance, so the missing glyph added no width.
            EXPECT_FLOAT_EQ(quads[1].left, 10) << "a character without a glyph does not move the pen";
        }
    }
}

} // namespace
} // namespace glint::test
