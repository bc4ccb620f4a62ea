/*
 * Test helpers that provide fonts, capture what text drawing sends to the quad batch, and map the
 * captured quads back to glyphs and lines. Fonts come either from the external tool, which bakes
 * DejaVu Sans once per run, or from hand-written descriptors with blank PNG pages. QuadRecorder
 * makes itself the batch's drawer for as long as it lives. Each flushed run becomes DrawnQuad
 * records whose y is turned back into drawing coordinates, and finish() flushes before handing the
 * records out. glyphOf finds the glyph behind a quad from its texel origin and page, and linesOf
 * groups consecutive quads into lines.
 */
#include "font_fixtures.h"

#include "engine/render/quad_batch.h"
#include "engine/render/render_state.h"
#include "engine/render/texture.h"
#include "engine/resources/resource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace glint::test {

namespace {

// QuadRecorder sets renderState.flipHeight to this value and record() subtracts again, so a glyph
// drawn at y 10 is stored by the batch as 990 and recorded back as 10.
constexpr float kFlip = 1000; // the batch stores y as flip height - y

// Fonts are read through the resource layer.
class ResourceLayer : public testing::Environment {
public:
    // gtest runs an environment's SetUp once, before the first test of the binary, so every test
    // can load fonts.
    void SetUp() override { resourceInit(); }
};

// AddGlobalTestEnvironment takes ownership of the environment; calling it in a namespace-scope
// initialiser registers it before main starts the tests.
const auto* resourceLayer = testing::AddGlobalTestEnvironment(new ResourceLayer);

} // namespace

// The statics keep the temporary directory and the paths alive for the whole run. An empty
// descriptor means no bake has succeeded yet, so a failed bake is retried by the next caller, who
// gets the empty FontFiles again if it fails.
const FontFiles& bakedDejaVu() {
    static TempDir dir;
    static FontFiles files;
    if (files.descriptor.empty()) {
        std::string prefix = (dir / "font_0").string();
        CommandResult result =
            runCommand(shellQuote(toolPath()) + " font bake " + shellQuote(kDejaVuSans) + " 16 " + shellQuote(prefix));
        if (result.status != 0) {
            ADD_FAILURE() << "glint-tool font bake failed: " << result.err;
            static const FontFiles none;
            return none;
        }
        // The page path follows the same _<name>_<page>.png pattern that writeFixtureFont uses for
        // its pages.
        files = {prefix + ".font", (dir / "_font_0_0.png").string()};
    }
    return files;
}

// Builds a descriptor with the header FONT 1 <pages> <glyph count>, then one CRLF line per glyph.
// Each glyph gets an 8x16 texel cell on a 32-column grid; glyph 33 sits at x 8..15, y 16..31. The
// cell is followed by the fixture's advance, height, page, xOffset and yOffset.
std::string fixtureDescriptor(const std::vector<FixtureGlyph>& glyphs, int pages) {
    std::string text = "FONT 1 " + std::to_string(pages) + " " + std::to_string(glyphs.size()) + "\r\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const FixtureGlyph& g = glyphs[i];
        int x1 = static_cast<int>(i % 32) * 8, y1 = static_cast<int>(i / 32) * 16;
        text += std::to_string(g.code) + " " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                std::to_string(x1 + 7) + " " + std::to_string(y1 + 15) + " " + std::to_string(g.advance) + " " +
                std::to_string(g.height) + " " + std::to_string(g.page) + " " + std::to_string(g.xOffset) + " " +
                std::to_string(g.yOffset) + "\r\n";
    }
    return text;
}

FontFiles writeFixtureFont(const std::filesystem::path& dir, const std::string& name,
                           const std::vector<FixtureGlyph>& glyphs, int pages) {
    writeFile(dir / (name + ".font"), fixtureDescriptor(glyphs, pages));
    // Each page is a white 256x256 RGBA PNG made with ImageMagick's convert. A failing convert
    // marks the test failed but does not stop it.
    for (int page = 0; page < pages; ++page) {
        std::string path = (dir / ("_" + name + "_" + std::to_string(page) + ".png")).string();
        CommandResult made = runCommand("convert -size 256x256 xc:white PNG32:" + shellQuote(path));
        EXPECT_EQ(made.status, 0) << made.err;
    }
    // Only page 0 is returned; the other pages exist on disk under the same naming pattern.
    return {(dir / (name + ".font")).string(), (dir / ("_" + name + "_0.png")).string()};
}

std::vector<FixtureGlyph> plainGlyphs() {
    std::vector<FixtureGlyph> glyphs{{' '}};
    for (char32_t c = 'A'; c <= 'Z'; ++c)
        glyphs.push_back({static_cast<int32_t>(c)});
    for (char32_t c = 'a'; c <= 'z'; ++c)
        glyphs.push_back({static_cast<int32_t>(c)});
    // A U string literal iterated as an array includes its terminating zero, which the if leaves
    // out.
    for (char32_t c : U"日本語の文章ですは")
        if (c)
            glyphs.push_back({static_cast<int32_t>(c)});
    return glyphs;
}

// A batch is set up only when none exists, and created_ records that so the destructor destroys
// only a batch this recorder made. Flushing before setDrawer sends quads queued earlier to the
// previous drawer, so the recording starts empty.
QuadRecorder::QuadRecorder() {
    if (!KQuadBatch::current()) {
        KQuadBatch::setup(); // without a GL context every GL call is a no-op
        created_ = true;
    }
    KQuadBatch::current()->flush(true);
    KQuadBatch::current()->setDrawer(record, this);
    renderState.flipHeight = static_cast<int>(kFlip);
}

// The final flush still reaches record(); detaching afterwards keeps later flushes from calling
// into a destroyed recorder.
QuadRecorder::~QuadRecorder() {
    KQuadBatch::current()->flush(true);
    KQuadBatch::current()->setDrawer(nullptr, nullptr);
    if (created_)
        KQuadBatch::destroy();
}

// Quads wait in the batch until a flush, so forcing one here makes the returned list complete. The
// reference stays valid only while the recorder lives.
const std::vector<DrawnQuad>& QuadRecorder::finish() {
    KQuadBatch::current()->flush(true);
    return quads_;
}

// Called once per flushed run, so drawCalls_ counts runs. Each quad is four consecutive vertices,
// and integer division drops any incomplete tail. The recorder keeps vertex 0's x and un-flipped
// y, vertex 1's x and vertex 2's un-flipped y. It scales vertex 0's normalised u, v by the texture
// size back to texels, so they compare with a glyph's x1, y1.
void QuadRecorder::record(const KQuadRun& run, void* user) {
    auto* self = static_cast<QuadRecorder*>(user);
    ++self->drawCalls_;
    const KTexture* texture = run.texture;
    for (int q = 0; q < run.count / 4; ++q) {
        const KQuadVertex* v = run.vertices + q * 4;
        self->quads_.push_back({texture, v[0].x, kFlip - v[0].y, v[1].x, kFlip - v[2].y,
                                v[0].u * static_cast<float>(texture->textureWidth),
                                v[0].v * static_cast<float>(texture->textureHeight)});
    }
}

// The glyph array ends at the entry whose code is 0. A glyph matches when its x1, y1 lie within
// 0.01 of the quad's u, v and its page texture is the quad's texture; with no match the result is
// null.
const KGlyph* glyphOf(const KText& font, const DrawnQuad& quad) {
    for (const KGlyph* g = font.glyphs(); g->code != 0; ++g) {
        if (std::fabs(g->x1 - quad.u) < 0.01f && std::fabs(g->y1 - quad.v) < 0.01f &&
            font.page(g->page) == quad.texture)
            return g;
    }
    return nullptr;
}

// Subtracting the glyph's yOffset gives the line's own y, so glyphs with different offsets group
// together; tops 12 and 15 with yOffsets 2 and 5 both give 10. A new line starts whenever that y
// differs from the previous line's, so quads must arrive in drawing order.
std::vector<DrawnLine> linesOf(const KText& font, const std::vector<DrawnQuad>& quads) {
    std::vector<DrawnLine> lines;
    for (const DrawnQuad& quad : quads) {
        const KGlyph* glyph = glyphOf(font, quad);
        // A quad that matches no glyph fails the test and is left out of every line.
        if (!glyph) {
            ADD_FAILURE() << "a quad shows no glyph of the font";
            continue;
        }
        float y = quad.top - static_cast<float>(glyph->yOffset);
        if (lines.empty() || std::fabs(lines.back().y - y) > 0.01f)
            lines.push_back({y, {}, {}});
        lines.back().text += static_cast<char32_t>(glyph->code);
        lines.back().x.push_back(quad.left);
    }
    return lines;
}

} // namespace glint::test
