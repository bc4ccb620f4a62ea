// Opening a scene in the headless player: the scene has been loaded,
// prepared and updated once by the time its open handler runs, so
// positions read there are the ones the player sees, and what the handler
// sets stays set.
#include "game/game_folder.h"
#include "support/image_compare.h"

using namespace glint::test;

namespace {

class SceneOpenPlayTest : public GameFolderTest {
protected:
    void SetUp() override {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                    "data/_interface/loading\r\ndata/startup\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
                 "lamp": {"I": ["lamp.png"], "D": [30, 30], "X": 100, "Y": 40, "Z": 5},
                 "glow": {"I": ["glow.png"], "D": [12, 12], "X": -100, "Z": 1}}})",
              "on !open {\n  move $glow $lamp\n}\n");
        image("data/startup/bg.png", "rgb(30,40,60)");
        image("data/startup/lamp.png", "rgb(150,90,40)");
        image("data/startup/glow.png", "rgb(255,250,200)");
    }
};

TEST_F(SceneOpenPlayTest, TheOpenHandlerPlacesTheGlowOnTheLamp) {
    CommandResult result = play(80, "", {{70, "glow_on_lamp"}});
    ASSERT_EQ(result.status, 0) << result.err;
    expectPngMatches(readFile(shot("glow_on_lamp")), expected("glow_on_lamp"));
}

// A zoom zone whose open handler places things, reads a position, sets a
// variable its ".sxcfg" also sets and starts an animation: the first
// opening, which loads and prepares the zone, looks like the second.
class ZoomZoneOpenPlayTest : public GameFolderTest {
protected:
    void SetUp() override {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                    "data/_interface/loading\r\ndata/startup\r\ndata/startup/zz_box\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
                 "box": {"I": ["box.png"], "D": [60, 40], "X": -100, "Y": 60, "Z": 5}}})",
              "action look hand $box ? {\n  do {\n    open +zz_box\n  }\n}\ninit {\n  enable @look\n}\n");
        // Around the centre (160, 120): the anchor at 220, 80, the lamp at
        // 100, 160, the slider's segment from 80 to 240 on the row 50.
        scene("startup/zz_box",
              R"({"elements": {"panel": {"I": ["panel.png"], "D": [240, 180], "Z": 10},
                 "key": {"I": ["key.png"], "D": [16, 16], "Z": 5},
                 "anchor": {"I": ["anchor.png"], "D": [8, 8], "X": 60, "Y": -40, "Z": 5},
                 "probe": {"I": ["probe.png"], "D": [8, 8], "Z": 4},
                 "lamp": {"I": ["lamp.png"], "D": [20, 20], "X": -60, "Y": 40, "Z": 5},
                 "slider": {"I": ["slider.png"], "D": [12, 12], "X": [[-100, -80], [0, 80]], "Y": -70, "Z": 5}}})",
              "on !open {\n  move $key 40 40\n  move $probe $anchor\n  set #lit 1\n  animate $slider -1 0\n}\n"
              "always {\n  if #lit = 1 {\n    show $lamp\n  }\n  else {\n    hide $lamp\n  }\n}\n"
              "action put_back hand $panel ? {\n  do {\n    close\n  }\n}\n"
              "init {\n  set #Zoom_scale 1\n  set #Open_time 0.2\n  set #Close_time 0.2\n  enable @put_back\n}\n");
        file("data/startup/zz_box/_zz_box.sxcfg", "#lit=0\r\n");
        image("data/startup/bg.png", "rgb(30,40,60)");
        image("data/startup/box.png", "rgb(150,90,40)");
        image("data/startup/zz_box/panel.png", "rgb(128,128,128)");
        image("data/startup/zz_box/key.png", "rgb(250,220,40)");
        image("data/startup/zz_box/anchor.png", "rgb(20,120,20)");
        image("data/startup/zz_box/probe.png", "rgb(255,255,255)");
        image("data/startup/zz_box/lamp.png", "rgb(220,30,30)");
        image("data/startup/zz_box/slider.png", "rgb(40,220,220)");
    }
};

TEST_F(ZoomZoneOpenPlayTest, TheFirstOpeningRunsTheOpenHandlerOnThePreparedZone) {
    // Each opening is shot 60 frames after its click, halfway through the
    // slider's segment; between them the zone closes.
    CommandResult result = play(330,
                                "80 click 60 180\n"   // the box: the zone opens for the first time
                                "200 click 160 120\n" // the panel: it closes
                                "260 click 60 180\n"  // and opens again
                                "330 quit\n",
                                {{140, "first"}, {320, "second"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string first = readFile(shot("first"));
    EXPECT_EQ(pngPixel(first, 40, 40), 0xFADC28u) << "the key where the handler put it";
    EXPECT_EQ(pngPixel(first, 220, 80), 0xFFFFFFu) << "the probe on the anchor's position";
    EXPECT_EQ(pngPixel(first, 100, 160), 0xDC1E1Eu) << "the lamp the handler lit";
    EXPECT_NE(pngPixel(first, 240, 50), 0x28DCDCu) << "the slider is not at rest: its segment plays";
    expectPngMatches(readFile(shot("second")), shot("first"));
}

} // namespace
