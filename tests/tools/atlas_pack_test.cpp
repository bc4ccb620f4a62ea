// glint-tool atlas pack: pages and description checked from the outside
// (pages decoded, the description parsed here) and through the engine's own
// atlas loading.
#include "engine/images/image_buffer.h"
#include "engine/images/image_handler.h"
#include "scene/registry_fixture.h"
#include "support/test_support.h"
#include "atlas_entries.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace glint;
using namespace glint::test;
namespace fs = std::filesystem;

namespace {

// Pixels are stored row by row, so at(x, y) reads index y * width + x. Callers keep x below width
// and y below height.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data; // 0xAARRGGBB; opaque when the file has no alpha
    uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// The PNG is decoded with the engine's own image handler. On failure it records a non-fatal
// failure and returns an empty 0x0 Pixels, and the caller carries on.
Pixels decodePng(const fs::path& path) {
    std::string png = readFile(path);
    KImageInfo info;
    Pixels pixels;
    if (!imageHandlerForFormat(K_IMAGE_PNG)->decode(png.data(), png.size(), &info, true)) {
        ADD_FAILURE() << "cannot decode " << path;
        return pixels;
    }
    pixels.width = static_cast<int>(info.width);
    pixels.height = static_cast<int>(info.height);
    // The decoded pixels are read from imagePixelBuffer, the buffer the decode call fills, and
    // copied out width * height at a time. A 200x120 image gives 24000 values.
    pixels.data.assign(imagePixelBuffer, imagePixelBuffer + info.width * info.height);
    // A file without alpha gets its top byte forced to 0xFF. An opaque source and its copy on a
    // page then compare as the same 0xFFRRGGBB value.
    if (!info.hasAlpha)
        for (uint32_t& p : pixels.data) p |= 0xFF000000u;
    return pixels;
}

using Entry = AtlasEntry;

// The whole .atlas file is read and parsed with readAtlasEntries, the same parser the demo asset
// test uses.
std::vector<Entry> readDescription(const fs::path& path) { return readAtlasEntries(readFile(path)); }

// Arguments are appended unquoted, so callers shell-quote each path themselves and may add options
// such as --max-size or --padding.
CommandResult pack(const std::string& arguments) {
    return runCommand(shellQuote(toolPath()) + " atlas pack " + arguments);
}

// A picture that differs in every direction, so that a flipped, shifted or
// clipped copy shows; "alpha" adds a half-transparent corner.
void makeImage(const fs::path& path, int width, int height, bool alpha = false) {
    // For 200x120, size is "200x120" and the far corner coordinates are w "199" and h "119".
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string w = std::to_string(width - 1), h = std::to_string(height - 1);
    std::string command = "convert -size " + size;
    if (width > 1 && height > 1)
        command += " xc: -sparse-color bilinear '0,0 red " + w + ",0 lime 0," + h + " blue " + w + "," + h + " white'";
    else // a line has no corners to blend between
        command += " xc:'rgb(90,30,160)'";
    // The half-transparent rectangle runs from 0,0 to width/3,height/3. For 30x90 that is 0,0 to
    // 10,30.
    if (alpha)
        command += " -alpha set -fill 'rgba(250,200,40,0.5)' -draw 'rectangle 0,0 " + std::to_string(width / 3) +
                   "," + std::to_string(height / 3) + "'";
    // PNG32: always writes an alpha channel and PNG24: never does. -strip drops metadata, so the
    // file depends only on its pixels.
    command += " -strip " + std::string(alpha ? "PNG32:" : "PNG24:") + shellQuote(path.string());
    CommandResult made = runCommand(command);
    // A fatal assertion in a void helper only returns from makeImage. The test goes on, and later
    // decodes of the missing file report it.
    ASSERT_EQ(made.status, 0) << made.err;
}

// The page number is padded to two digits. Base "_hall" with page 0 gives "_hall_00.png", and page
// 12 gives "_hall_12.png".
std::string pageFile(const std::string& base, int page) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d.png", page);
    return base + suffix;
}

// Two entries on one page clash unless the gap between them is at least padding pixels in x or in
// y. With padding 2, an entry at x 0 of width 10 and one at x 12 pass (12 < 12 is false), while
// one at x 11 overlaps if their rows meet.
bool overlapWithPadding(const Entry& a, const Entry& b, int padding) {
    return a.page == b.page && a.x < b.x + b.width + padding && b.x < a.x + a.width + padding &&
           a.y < b.y + b.height + padding && b.y < a.y + a.height + padding;
}

class AtlasPack : public ::testing::Test {
protected:
    // Images of the given sizes in dir/images, named img_W_H.png.
    std::vector<std::string> images(const std::vector<std::pair<int, int>>& sizes) {
        std::vector<std::string> paths;
        fs::create_directories(dir / "images");
        for (size_t i = 0; i < sizes.size(); ++i) {
            auto [w, h] = sizes[i];
            fs::path path = dir / "images" / ("img_" + std::to_string(w) + "_" + std::to_string(h) + ".png");
            makeImage(path, w, h, i % 2 == 1);
            paths.push_back(path.string());
        }
        return paths;
    }
    // Each path gets a leading space and shell quoting, so the result appends straight after the
    // base argument. An empty list gives "".
    static std::string joined(const std::vector<std::string>& paths) {
        std::string all;
        for (const std::string& p : paths) all += " " + shellQuote(p);
        return all;
    }

    // Every entry lies inside its page, keeps the padding from every other
    // and holds exactly its source's pixels.
    void checkPages(const std::string& base, const std::vector<Entry>& entries, int padding, int maxSize) {
        // Each page number is decoded once and cached in the map. An empty entry list decodes and
        // checks nothing.
        std::map<int, Pixels> pages;
        for (const Entry& e : entries) {
            if (!pages.count(e.page))
                pages[e.page] = decodePng(pageFile(base, e.page));
            const Pixels& page = pages[e.page];
            EXPECT_LE(page.width, maxSize);
            EXPECT_LE(page.height, maxSize);
            EXPECT_GE(e.x, 0);
            EXPECT_GE(e.y, 0);
            EXPECT_LE(e.x + e.width, page.width) << e.name;
            EXPECT_LE(e.y + e.height, page.height) << e.name;
            // Sources are looked up under dir/images by entry name, so this only fits descriptions
            // whose names are relative to that folder.
            Pixels source = decodePng(dir / "images" / e.name);
            ASSERT_EQ(source.width, e.width) << e.name;
            ASSERT_EQ(source.height, e.height) << e.name;
            // Mismatches are counted rather than asserted per pixel, so a misplaced entry yields
            // one message with a count.
            int wrong = 0;
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x) wrong += page.at(e.x + x, e.y + y) != source.at(x, y);
            EXPECT_EQ(wrong, 0) << e.name << " differs from its source in " << wrong << " pixels";
        }
        // Every unordered pair is checked once, n*(n-1)/2 times. Six entries give 15 checks.
        for (size_t i = 0; i < entries.size(); ++i)
            for (size_t j = i + 1; j < entries.size(); ++j)
                EXPECT_FALSE(overlapWithPadding(entries[i], entries[j], padding))
                    << entries[i].name << " and " << entries[j].name;
        // x & (x-1) clears the lowest set bit, so it is zero only for a power of two. For example
        // 256 & 255 = 0, while 192 & 191 = 128.
        for (const auto& [number, page] : pages) {
            EXPECT_EQ(page.width & (page.width - 1), 0) << "page " << number;
            EXPECT_EQ(page.height & (page.height - 1), 0) << "page " << number;
        }
    }

    TempDir dir;
};

} // namespace

// Six sizes, from 200x120 down to 1x1. Odd-positioned images get alpha, so the set mixes sources
// with and without an alpha channel on one page.
TEST_F(AtlasPack, EveryImageLandsWithItsOwnPixelsOnOnePage) {
    std::vector<std::string> paths = images({{200, 120}, {64, 64}, {30, 90}, {17, 5}, {1, 1}, {150, 40}});
    std::string base = (dir / "images" / "_hall").string();
    CommandResult result = pack(shellQuote(base) + joined(paths));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("6 images on 1 page"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("% filled"), std::string::npos) << result.out;

    std::vector<Entry> entries = readDescription(base + ".atlas");
    ASSERT_EQ(entries.size(), 6u);
    for (const Entry& e : entries) EXPECT_EQ(e.page, 0) << e.name;
    // Padding 2 and a 2048 limit are checked although no option was passed, so these are the
    // values the run is expected to use unasked.
    checkPages(base, entries, 2, 2048);
    EXPECT_FALSE(fs::exists(pageFile(base, 1)));
    Pixels page = decodePng(pageFile(base, 0));
    // The six images cover 24000+4096+2700+85+1+6000 = 36882 pixels. The page may be at most
    // 512*256 = 131072.
    EXPECT_LE(page.width * page.height, 512 * 256) << "a small set makes a small page";

    // The same input gives the same files, so that committed outputs only
    // change when their sources do.
    std::string description = readFile(base + ".atlas"), png = readFile(pageFile(base, 0));
    // The second run writes over the same base, so the comparisons below are byte for byte.
    ASSERT_EQ(pack(shellQuote(base) + joined(paths)).status, 0);
    EXPECT_EQ(readFile(base + ".atlas"), description);
    EXPECT_EQ(readFile(pageFile(base, 0)), png);
}

TEST_F(AtlasPack, MoreThanAPageHoldsOpensFurtherPagesAndAFullSizeImageStillFits) {
    std::vector<std::string> paths = images({{40, 40}, {40, 30}, {30, 40}, {64, 64}, {20, 20}, {64, 10}});
    std::string base = (dir / "images" / "_cellar").string();
    // A 64x64 image on a 64x64 page with padding 3 can only pass the bounds checks if no padding
    // is required at the page edge.
    CommandResult result = pack(shellQuote(base) + joined(paths) + " --max-size 64 --padding 3");
    ASSERT_EQ(result.status, 0) << result.err;

    std::vector<Entry> entries = readDescription(base + ".atlas");
    ASSERT_EQ(entries.size(), 6u);
    // Pages are numbered from 0, so lastPage + 1 is the count in the summary. Besides the 64x64,
    // the other five cover 1600+1200+1200+400+640 = 5040 pixels, more than one 4096-pixel page.
    int lastPage = 0;
    for (const Entry& e : entries) lastPage = std::max(lastPage, e.page);
    EXPECT_GE(lastPage, 2) << "64x64 alone fills a page and the rest need more than one";
    EXPECT_NE(result.out.find("on " + std::to_string(lastPage + 1) + " pages"), std::string::npos) << result.out;
    checkPages(base, entries, 3, 64);
}

TEST_F(AtlasPack, NamesAreRelativeToTheRootAndKeepSubfolders) {
    fs::create_directories(dir / "images" / "props");
    makeImage(dir / "images" / "props" / "key.png", 12, 8);
    makeImage(dir / "images" / "door.png", 20, 30);
    fs::create_directories(dir / "out");
    // The output goes to dir/out, outside the root, so where the files are written does not affect
    // the names.
    std::string base = (dir / "out" / "_hall").string();
    // --root makes names relative to dir/images. The expected names keep the subfolder with
    // forward slashes and follow the order the files were given.
    CommandResult result = pack(shellQuote(base) + " " + shellQuote((dir / "images" / "props" / "key.png").string()) +
                                " " + shellQuote((dir / "images" / "door.png").string()) + " --root " +
                                shellQuote((dir / "images").string()));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> names;
    for (const Entry& e : readDescription(base + ".atlas")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"props/key.png", "door.png"}));
    EXPECT_TRUE(fs::exists(pageFile(base, 0)));
}

TEST_F(AtlasPack, BadInputsFailWithAReasonAndWriteNothing) {
    fs::create_directories(dir / "images");
    makeImage(dir / "images" / "ok.png", 16, 16);
    makeImage(dir / "images" / "wide.png", 100, 10);
    makeImage(dir / "images" / "with blank.png", 4, 4);
    writeFile(dir / "images" / "text.png", "not a picture");
    writeFile(dir / "images" / "notes.txt", "hello");
    // far.png sits in a second temporary folder, outside dir/images, for the "does not lie inside"
    // case.
    TempDir elsewhere;
    makeImage(elsewhere / "far.png", 8, 8);
    auto in = [&](const std::string& name) { return shellQuote((dir / "images" / name).string()); };

    // Status 2 goes with usage errors: no images, bad values and unknown options. Status 1 goes
    // with problems in the input files. The message only needs to appear somewhere in stderr. 4096
    // is a power of two yet gets the same message, so the check also bounds the size from above.
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"", 2, "no images to pack"},
        {in("missing.png"), 1, "cannot read"},
        {in("text.png"), 1, "cannot decode"},
        {in("notes.txt"), 1, "no image extension"},
        {in("wide.png") + " --max-size 64", 1, "is 100x10, larger than a page of 64x64"},
        {shellQuote((elsewhere / "far.png").string()), 1, "does not lie inside"},
        {in("with blank.png"), 1, "cannot name"},
        {in("ok.png") + " " + in("ok.png"), 1, "given twice"},
        {in("ok.png") + " --max-size 100", 2, "power of two"},
        {in("ok.png") + " --max-size 4096", 2, "power of two"},
        {in("ok.png") + " --padding -1", 2, "--padding must be"},
        {in("ok.png") + " --padding", 2, "needs a value"},
        {in("ok.png") + " --shuffle 1", 2, "unknown option"},
    };
    // Every case shares one base. A file left by any case would also fail the "writes nothing"
    // checks of the cases after it.
    std::string base = (dir / "images" / "_bad").string();
    for (const Case& c : cases) {
        CommandResult result = pack(shellQuote(base) + " " + c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n" << result.err;
        EXPECT_FALSE(fs::exists(base + ".atlas")) << c.arguments;
        EXPECT_FALSE(fs::exists(pageFile(base, 0))) << c.arguments;
    }
    // "atlas" with no subcommand is a usage error. It exits with 2 and prints the usage line on
    // stderr.
    CommandResult bare = runCommand(shellQuote(toolPath()) + " atlas");
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("usage: glint-tool atlas pack"), std::string::npos) << bare.err;
}

// The engine reads the description the way a game does: the scene's atlas
// beside its content file, with pages in the game's atlas format.
class AtlasPackInEngine : public RegistryFixture {};

TEST_F(AtlasPackInEngine, EverySubTextureResolvesToItsPageAndRectangle) {
    const std::string folder = "data/rooms/study";
    fs::create_directories(game / folder);
    // The four sources cover 48000+16200+11200+288 = 75688 pixels, more than the 65536 of one
    // 256x256 page. That is why at least two pages are expected.
    std::vector<std::pair<std::string, std::pair<int, int>>> sources = {
        {"_background.png", {240, 200}}, {"door.png", {90, 180}}, {"desk.png", {160, 70}}, {"key.png", {24, 12}}};
    std::string arguments;
    for (const auto& [name, size] : sources) {
        // Only key.png is written with alpha.
        makeImage(game / folder / name, size.first, size.second, name == "key.png");
        arguments += " " + shellQuote((game / folder / name).string());
    }
    // Small pages, so that the description spans more than one.
    CommandResult result = pack(shellQuote((game / folder / "_study").string()) + arguments + " --max-size 256");
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<Entry> entries = readDescription(game / folder / "_study.atlas");
    ASSERT_EQ(entries.size(), sources.size());

    // The scene setup comes first: the registry lists the folder, game.cfg enables png atlas
    // textures and the game is built. loadAtlases runs after all of it.
    const std::string registry = folder + "\n";
    contentFor(registry);
    file("data/game.cfg", "BuildAtlasTexturesExtensions=png\n");
    build(registry);
    engine->scenes.loadAtlases(engine->sceneContext());

    std::map<std::string, std::pair<int, int>> sizes(sources.begin(), sources.end());
    std::map<int, MTexture*> pagesSeen;
    for (const Entry& e : entries) {
        EXPECT_EQ(std::make_pair(e.width, e.height), sizes[e.name]) << e.name;
        std::string path = folder + "/" + e.name;
        // ASSERT stops the test when the texture has no atlasParent, so the dereferences below
        // only run on atlas textures.
        MTexture* texture = resources->texture(path.c_str(), false, false);
        ASSERT_NE(texture->atlasParent, nullptr) << path;
        // The expected page is the folder plus the page file name, for example
        // data/rooms/study/_study_01.png for page 1.
        std::string page = folder + "/" + fs::path(pageFile("_study", e.page)).string();
        EXPECT_STREQ(texture->atlasParent->path, page.c_str());
        EXPECT_TRUE(fs::exists(game / page)) << page;
        EXPECT_EQ(texture->atlasX, e.x);
        EXPECT_EQ(texture->atlasY, e.y);
        EXPECT_EQ(texture->drawWidth(), e.width);
        EXPECT_EQ(texture->drawHeight(), e.height);
        EXPECT_EQ(texture->dynamic, 0);
        // emplace keeps the first texture seen for a page. Every later entry on that page must
        // point at that same texture object.
        auto [seen, added] = pagesSeen.emplace(e.page, texture->atlasParent);
        EXPECT_TRUE(added || seen->second == texture->atlasParent) << "one texture per page";
    }
    EXPECT_GE(pagesSeen.size(), 2u);
}
