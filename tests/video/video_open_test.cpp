// Files the video player refuses, each with its log line, and the options
// a video resource reads from its file name.
#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "engine/video/video.h"
#include "resource/video/video.h"
#include "support/test_support.h"
#include "video_clips.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <functional>

namespace glint::test {
namespace {

class VideoOpenTest : public testing::Test {
protected:
    // The good clip is made once for the whole suite and is only read. Each case writes its own
    // variant into its own per-test dir, so cases never share a file.
    static void SetUpTestSuite() {
        clips = new TempDir;
        makeClip((*clips / "good.ogv").string(), colourPerFrame(3, 32, 32, 10));
    }
    static void TearDownTestSuite() { delete clips; }
    // The log is cleared so that the expected line can only come from this test's open.
    void SetUp() override {
        resourceInit();
        clearMemoryLog();
    }

    static TempDir* clips;
    TempDir dir;
};

// This is a static member, so it is defined outside the class. It stays null until SetUpTestSuite
// runs.
TempDir* VideoOpenTest::clips = nullptr;

struct RefusedFile {
    const char* name;
    const char* file;
    std::function<std::string(const std::string& good)> bytes; // null: no file at all
    const char* logLine;
};

// Failures name the case, not its bytes.
void PrintTo(const RefusedFile& c, std::ostream* out) { *out << c.name; }

class RefusedVideoTest : public VideoOpenTest, public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedVideoTest, IsRefusedWithItsLogLine) {
    const RefusedFile& c = GetParam();
    std::string path = (dir / c.file).string();
    // Each variant is derived from the good clip's bytes. The Missing case writes nothing, so open
    // meets a path that does not exist.
    if (c.bytes)
        writeFile(path, c.bytes(readFile(*clips / "good.ogv")));
    KVideo video;
    EXPECT_FALSE(video.open(path.c_str(), true, false, false, false));
    EXPECT_FALSE(video.isOpen());
    // Log lines are 'KVideo: ', then the full path, ': ' and the message, so the path must match
    // the one passed to open.
    EXPECT_NE(memoryLog().find("KVideo: " + path + ": " + c.logLine), std::string::npos) << memoryLog();
}

// OtherExtension keeps the good bytes, so only the .avi extension can cause its refusal. The cut
// cases keep the first page (28 header bytes plus the 42-byte identification packet), and then 100
// bytes more that end inside the next page.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedVideoTest,
    testing::Values(
        RefusedFile{"OtherExtension", "clip.avi", [](const std::string& good) { return good; },
                    "not an .ogv or .ogg file, ERROR"},
        RefusedFile{"Missing", "missing.ogv", nullptr, "cannot open file, ERROR"},
        RefusedFile{"NotOgg", "noise.ogv", [](const std::string&) { return std::string(5000, '\x5a'); },
                    "no video stream found, WARNING"},
        // The identification header's page alone.
        RefusedFile{"CutAfterTheFirstHeader", "cut.ogv",
                    [](const std::string& good) { return good.substr(0, 28 + 42); },
                    "end of file while searching for codec headers, ERROR"},
        RefusedFile{"CutInTheMiddleOfAPage", "cut.ogv",
                    [](const std::string& good) { return good.substr(0, 28 + 42 + 100); },
                    "end of file while searching for codec headers, ERROR"},
        // The comment header's signature spoilt, the page itself sound.
        RefusedFile{"BrokenCommentHeader", "broken.ogv",
                    [](const std::string& good) {
                        // The comment header's body starts with its type byte and 'theora', so
                        // byte 3 falls inside the signature. editPage recomputes the CRC, so the
                        // page still passes Ogg's check and only the Theora header parse fails.
                        return editPage(good, 1, [](ogg_page& page) { page.body[3] = 'x'; });
                    },
                    "error parsing Theora stream headers; corrupt stream?"},
        // A picture wider than any frame buffer the player makes.
        RefusedFile{"HugePicture", "huge.ogv",
                    [](const std::string& good) {
                        // The frame width in macroblocks becomes 0xFFFF, and 65535 x 16 = 1048560
                        // pixels, the figure in the expected log line. The picture stays 32x32.
                        return editPage(good, 0, [](ogg_page& page) {
                            page.body[10] = page.body[11] = 0xFF; // frame width in macroblocks
                        });
                    },
                    "picture 32x32 in a frame of 1048560x32 at 10/1 frames per second cannot be shown, ERROR"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

TEST_F(VideoOpenTest, AnOggFileWithSoundOnlyHasNoVideo) {
    std::string path = (dir / "sound.ogg").string();
    // This is a 0.2 s Vorbis-only Ogg file: the container is sound but holds no Theora stream.
    ASSERT_EQ(runCommand("ffmpeg -v error -f lavfi -i sine=d=0.2 -c:a libvorbis " + shellQuote(path)).status, 0);
    KVideo video;
    EXPECT_FALSE(video.open(path.c_str(), false, false, false, false));
    EXPECT_NE(memoryLog().find("no video stream found, WARNING"), std::string::npos) << memoryLog();
}

TEST_F(VideoOpenTest, ReadsTheFilePieceByPieceWithoutPreloading) {
    std::string path = (*clips / "good.ogv").string();
    KVideo video;
    ASSERT_TRUE(video.open(path.c_str(), false, false, false, false)) << memoryLog();
    EXPECT_DOUBLE_EQ(video.duration(), 0.4);
}

struct TaggedName {
    const char* name;
    const char* path;
    bool loop, stackedAlpha, colorAlpha;
};

void PrintTo(const TaggedName& c, std::ostream* out) { *out << c.name; }

class VideoTagTest : public testing::TestWithParam<TaggedName> {};

TEST_P(VideoTagTest, OptionsComeFromTheFileName) {
    // Only the path reaches MVideo, so the three flags come from the name alone.
    MVideo video(GetParam().path);
    EXPECT_EQ(video.loop, GetParam().loop);
    EXPECT_EQ(video.stackedAlpha, GetParam().stackedAlpha);
    EXPECT_EQ(video.colorAlpha, GetParam().colorAlpha);
}

// The cases show that a folder never counts and that a tag counts after an underscore when it ends
// the name or is followed by another underscore. A tag at the very start does not count, and
// neither does a word that merely begins like a tag, such as loopy or gate.
INSTANTIATE_TEST_SUITE_P(Names, VideoTagTest,
                         testing::Values(TaggedName{"LoopAndStacked", "data/s/intro_loop_va.ogv", true, true, false},
                                         TaggedName{"Plain", "data/s/intro.ogv", false, false, false},
                                         TaggedName{"ColourAlpha", "data/s/smoke_ga.ogv", false, false, true},
                                         TaggedName{"TagWithinTheName", "data/s/loop_va_x.ogv", false, true, false},
                                         TaggedName{"TagInTheFolderOnly", "data/s_loop_/intro.ogv", false, false, false},
                                         TaggedName{"WordsLikeTags", "data/s/in_loopy_gate.ogv", false, false, false}),
                         [](const testing::TestParamInfo<TaggedName>& info) { return std::string(info.param.name); });

} // namespace
} // namespace glint::test
