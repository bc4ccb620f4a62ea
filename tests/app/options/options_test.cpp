/*
 * Tests the options layer without a running engine. loadOptions reads options.cfg through the
 * resource layer into option cells, clamps each value, and lets platform and build settings
 * override what the file says. saveOptions writes every cell back. negotiateDisplayMode and
 * updateDisplayValues turn the cells and a game size into a window size and camera scale.
 * readStreamingConfig fills platform settings from an XML file. The fixture's constructor sets up
 * symbols and resources, which must happen before any load.
 */
#include "resource/config/game_settings.h"
#include "app/options/options.h"
#include "engine/resources/resource.h"
#include "engine/window/game_window.h"
#include "script/symbols/symbol.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glint;
using namespace glint::test;

namespace {

struct OptionsTest : ::testing::Test {
    TempDir folder;
    OptionCells cells;
    PlatformSettings platform;
    GameSettings settings;
    OptionsTest() {
        initSymbols();
        resourceInit(); // options.cfg is read through the resource layer
    }
    // Each call overwrites options.cfg in the temporary folder, so one test can load several texts
    // in a row. touch is passed on as the last argument of loadOptions, which the touch-platform
    // test sets.
    void load(const std::string& text, bool touch = false) {
        writeFile(folder / "options.cfg", text);
        loadOptions(cells, platform, folder.str(), settings, touch);
    }
};

TEST_F(OptionsTest, ValuesAreClampedAndUnknownLinesIgnored) {
    // fullscreen 5 becomes 2, aspectratio -3 becomes 0, music 1.5 becomes 1 and sfx -0.2 becomes
    // 0. The line "noise" has no '=' and is skipped. "Music=0" would set music to 0 if keys
    // ignored case; music staying 1 shows the match is case-sensitive.
    load("fullscreen=5\r\naspectratio=-3\r\nmusic=1.5\r\nsfx=-0.2\r\nvoice=0.25\r\nread_aloud=7\r\n"
         "show_hotspots=4\r\nnoise\r\nMusic=0\r\n");
    EXPECT_EQ(cells.fullscreenMode.number, 2);
    EXPECT_EQ(cells.aspectRatio.number, 0);
    EXPECT_EQ(cells.musicVolume.number, 1);
    EXPECT_EQ(cells.soundVolume.number, 0);
    EXPECT_FLOAT_EQ(cells.voiceVolume.number, 0.25);
    EXPECT_EQ(cells.readAloud.number, 1);
    EXPECT_EQ(cells.showHotspots.number, 1);
    EXPECT_FLOAT_EQ(cells.ambientVolume.number, 0.7f) << "absent keys keep the default";
}

TEST_F(OptionsTest, UnavailableOptionsAreNotRead) {
    // With the music option disabled on the platform, its key is skipped, so the default 0.7
    // stays.
    platform.musicVolumeEnabled = false;
    load("music=0.1\r\n");
    EXPECT_FLOAT_EQ(cells.musicVolume.number, 0.7f);
}

TEST_F(OptionsTest, TouchPlatformsForceWindowAspectAndCursor) {
    settings.forceAspectRatio = 2;
    // The file asks for full screen, ratio 1 and no system cursor. The touch flag turns these into
    // windowed and the system cursor, and the build's forced ratio 2 replaces the file's 1.
    load("fullscreen=1\r\naspectratio=1\r\nhardware_cursor=0\r\n", true);
    EXPECT_EQ(cells.fullscreenMode.number, 0);
    EXPECT_EQ(cells.aspectRatio.number, 2) << "the build's forced ratio wins";
    EXPECT_EQ(cells.hardwareCursor.number, 1);
    EXPECT_FALSE(fullscreenWanted(cells, platform));
    EXPECT_TRUE(systemCursorUsed(cells, platform));
}

// A game's own default picture mode holds until the player's options are
// saved; a forced one still wins.
TEST_F(OptionsTest, TheGamesDefaultAspectHoldsUntilOptionsAreSaved) {
    settings.defaultAspectRatio = 1;
    // No options.cfg exists yet, so the game's default ratio 1 applies.
    loadOptions(cells, platform, folder.str(), settings, false);
    EXPECT_EQ(cells.aspectRatio.number, 1);
    load("aspectratio=0\r\n");
    EXPECT_EQ(cells.aspectRatio.number, 0) << "the player's choice";
    std::filesystem::remove(folder / "options.cfg");
    // The file is gone again, but the forced ratio 2 would win even over a saved choice.
    settings.forceAspectRatio = 2;
    loadOptions(cells, platform, folder.str(), settings, false);
    EXPECT_EQ(cells.aspectRatio.number, 2);
}

TEST_F(OptionsTest, SavingWritesEveryOptionWithRoundedAndThreeDecimalValues) {
    // 1.5 is written as 2 and readAloud 0.75 as 1. The aspect cell holds a symbol rather than a
    // number and is written as 0. Untouched volumes keep 0.7 and are written as 0.700.
    cells.fullscreenMode = Value::fromNumber(1.5);
    cells.aspectRatio = Value::fromSymbol(intern("wide"));
    cells.readAloud = Value::fromNumber(0.75);
    saveOptions(cells, folder.str());
    EXPECT_EQ(readFile(folder / "options.cfg"),
              "fullscreen=2\r\naspectratio=0\r\nhardware_cursor=0\r\nmusic=0.700\r\nambient=0.700\r\n"
              "sfx=0.700\r\nvoice=0.700\r\nread_aloud=1\r\nshow_hotspots=0\r\n");
    // The folder does not exist; the test only requires the call to return.
    saveOptions(cells, (folder / "missing" / "deeper").string()); // nothing happens
}

// The program dies while it writes the options (here: the system stops it
// when the file grows past a few bytes, as a full disk or a crash would):
// the options the player had stay whole.
TEST_F(OptionsTest, AWriteKilledHalfWayKeepsTheOldOptions) {
    cells.musicVolume = Value::fromNumber(0.25);
    saveOptions(cells, folder.str());
    const std::string old = readFile(folder / "options.cfg");
    // The write runs in a child process, so the fatal signal ends only the child. _exit keeps the
    // child from running the test framework's exit handlers.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past 20 bytes, writing raises SIGXFSZ, whose default action ends the process. A full
        // options file is longer than that. The old file must still read back the same, so
        // saveOptions may not cut options.cfg down before the new text is complete.
        rlimit limit{20, 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        cells.musicVolume = Value::fromNumber(0.5);
        saveOptions(cells, folder.str());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was stopped half-way";
    EXPECT_EQ(readFile(folder / "options.cfg"), old);
    loadOptions(cells, platform, folder.str(), settings, false);
    EXPECT_FLOAT_EQ(cells.musicVolume.number, 0.25);
}

struct Desktop {
    int width, height;
    std::set<std::pair<int, int>> tried;
};

// Passed to negotiateDisplayMode as the fit test. It records every size asked about so tests can
// inspect the attempts.
bool fitsDesktop(int width, int height, void* user) {
    auto* desktop = static_cast<Desktop*>(user);
    desktop->tried.insert({width, height});
    return width <= desktop->width && height <= desktop->height;
}

TEST_F(OptionsTest, NegotiationShrinksTheWindowThenFallsBackToFullScreen) {
    cells.fullscreenMode = Value::fromNumber(0);
    Desktop roomy{1920, 1080, {}};
    WindowSize size = negotiateDisplayMode(cells, platform, 1024, 768, fitsDesktop, &roomy);
    EXPECT_EQ(size.width, 1024);

    // 1000x760 cannot hold 1024x768. Among the sizes tried is 1066x800, and the result is 981x736;
    // both keep the 4:3 shape of the game.
    Desktop small{1000, 760, {}};
    size = negotiateDisplayMode(cells, platform, 1024, 768, fitsDesktop, &small);
    EXPECT_EQ(size.width, 981);
    EXPECT_EQ(size.height, 736);
    EXPECT_TRUE(small.tried.count({1066, 800}));

    // At 400x300 nothing fits. The mode falls back to full screen, marks that fallback as forced
    // and returns a height of 480.
    Desktop tiny{400, 300, {}};
    size = negotiateDisplayMode(cells, platform, 1024, 768, fitsDesktop, &tiny);
    EXPECT_EQ(size.height, 480);
    EXPECT_EQ(cells.fullscreenMode.number, 1);
    EXPECT_EQ(cells.forcedFullscreenMode.number, 1);

    // forceFullScreen starts at -1, as the untouched settings below show. With 0 the fallback is
    // refused: the game size comes back and the forced mark is cleared.
    platform.forceFullScreen = 0;
    size = negotiateDisplayMode(cells, platform, 1024, 768, fitsDesktop, &tiny);
    EXPECT_EQ(size.width, 1024) << "full screen forced off keeps the game size";
    EXPECT_EQ(cells.forcedFullscreenMode.number, 0);
}

// A game area of no height or of a huge width (a broken configuration)
// ends in full screen like any game too big for the desktop.
TEST_F(OptionsTest, NegotiationSurvivesDegenerateGameSizes) {
    const std::pair<int, int> sizes[] = {{1024, 0}, {0, 768}, {2000000000, 768}, {INT32_MAX, 1}};
    for (auto [width, height] : sizes) {
        cells.fullscreenMode = Value::fromNumber(0);
        Desktop tiny{400, 300, {}};
        negotiateDisplayMode(cells, platform, width, height, fitsDesktop, &tiny);
        EXPECT_EQ(cells.forcedFullscreenMode.number, 1) << width << "x" << height;
        // A negative width among the tried sizes would mean the size arithmetic wrapped around.
        for (auto [w, h] : tiny.tried) EXPECT_GE(w, 0) << width << "x" << height;
    }
    KGameWindow window;
    window.viewportWidth = 800;
    window.viewportHeight = 600;
    for (int level : {2, 3}) {
        GameSettings settings;
        // For touch levels 2 and 3, a zero screen size must still leave the camera scale at 1
        // instead of deriving it from zero.
        settings.screenW = settings.screenH = 0;
        settings.touchPlatformLevel = level;
        updateDisplayValues(cells, window, settings);
        EXPECT_EQ(cells.cameraScaleX.number, 1) << level;
        EXPECT_EQ(cells.cameraScaleY.number, 1) << level;
    }
}

TEST_F(OptionsTest, TheStreamingConfigurationSetsFlagsForcesCursorsAndSplashes) {
    writeFile(folder / "streaming_config.xml", R"(<?xml version="1.0"?>
<StreamingServiceConfiguration>
  <UserInterfaceConfiguration>
    <OptionsMenuButton enabled="1">
      <MusicVolumeEnabled>0</MusicVolumeEnabled>
      <ExternalLinksEnabled>-2x</ExternalLinksEnabled>
    </OptionsMenuButton>
  </UserInterfaceConfiguration>
  <ForceFullScreen>1</ForceFullScreen>
  <ForceAspectRatio></ForceAspectRatio>
  <Cursors><Cursor name="hand" visible="1"/><Cursor name="wait"/><Cursor visible="1"/></Cursors>
  <SplashScreens><SplashScreen order="2">data/b.png</SplashScreen><SplashScreen order="11">x</SplashScreen></SplashScreens>
</StreamingServiceConfiguration>)");
    platform.splash[0] = "data/a.png";
    // Expected results: "-2x" reads as false; the sound option the file omits keeps its true
    // default; a Cursor without visible is hidden, and one without name has a null name; order 2
    // lands in splash[1]; the preset splash[0] is cleared because the file lists its own splash
    // screens.
    readStreamingConfig(platform, (folder / "streaming_config.xml").c_str());
    EXPECT_TRUE(platform.optionsMenuButton);
    EXPECT_FALSE(platform.musicVolumeEnabled);
    EXPECT_FALSE(platform.externalLinksEnabled);
    EXPECT_TRUE(platform.soundVolumeEnabled);
    EXPECT_EQ(platform.forceFullScreen, 1);
    EXPECT_EQ(platform.forceAspectRatio, 0) << "an empty text reads as 0";
    EXPECT_EQ(platform.pointerShapes[0].name, intern("hand"));
    EXPECT_TRUE(platform.pointerShapes[0].visible);
    EXPECT_EQ(platform.pointerShapes[1].name, intern("wait"));
    EXPECT_FALSE(platform.pointerShapes[1].visible);
    EXPECT_EQ(platform.pointerShapes[2].name, nullptr);
    EXPECT_EQ(platform.splash[0], "");
    EXPECT_EQ(platform.splash[1], "data/b.png");

    PlatformSettings untouched;
    writeFile(folder / "other.xml", "<Other><ForceFullScreen>1</ForceFullScreen></Other>");
    // The root element is not StreamingServiceConfiguration, so nothing is read and
    // forceFullScreen keeps its default of -1.
    readStreamingConfig(untouched, (folder / "other.xml").c_str());
    EXPECT_EQ(untouched.forceFullScreen, -1);

    // Nested past the limit behind stray closing tags: refused, not parsed.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "</x>";
    deep += "<StreamingServiceConfiguration><ForceFullScreen>1</ForceFullScreen>";
    // The ForceFullScreen element before this deep nesting is not applied either: the whole file
    // is rejected, not read up to the limit.
    for (int i = 0; i < 200255; ++i) deep += "<a>";
    for (int i = 0; i < 200255; ++i) deep += "</a>";
    writeFile(folder / "deep.xml", deep + "</StreamingServiceConfiguration>");
    readStreamingConfig(untouched, (folder / "deep.xml").c_str());
    EXPECT_EQ(untouched.forceFullScreen, -1);
}

} // namespace
