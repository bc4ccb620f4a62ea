// The system scenes drawn over the play scene ("over_hud" and "overlay")
// in the headless player: like every scene, their elements are placed
// from the centre of the game area, so they are prepared before they are
// first drawn.
#include "game/game_folder.h"
#include "support/image_compare.h"

using namespace glint::test;

namespace {

class SystemLayersPlayTest : public GameFolderTest {};

TEST_F(SystemLayersPlayTest, OverHudAndOverlayElementsDrawWhereTheirScenesPlaceThem) {
    commonFiles("BuildScreenW=640\r\nBuildScreenH=480\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                "data/_interface/loading\r\ndata/_interface/over_hud\r\ndata/_interface/overlay\r\ndata/startup\r\n");
    scene("startup", R"({"elements": {"bg": {"I": ["bg.png"], "D": [640, 480], "Z": 10}}})", "");
    // A hint button in the top right corner, a badge in the bottom left one.
    scene("_interface/over_hud", R"({"elements": {"hint": {"I": ["hint.png"], "D": [20, 20], "X": 280, "Y": -210}}})",
          "");
    scene("_interface/overlay", R"({"elements": {"badge": {"I": ["badge.png"], "D": [20, 20], "X": -280, "Y": 210}}})",
          "");
    image("data/startup/bg.png", "rgb(30,40,60)");
    image("data/_interface/over_hud/hint.png", "rgb(250,220,40)");
    image("data/_interface/overlay/badge.png", "rgb(220,30,30)");
    CommandResult result = play(80, "", {{80, "layers"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string layers = readFile(shot("layers"));
    EXPECT_EQ(pngPixel(layers, 600, 30), 0xFADC28u) << "the hint button";
    EXPECT_EQ(pngPixel(layers, 40, 450), 0xDC1E1Eu) << "the badge";
    EXPECT_EQ(pngPixel(layers, 320, 240), 0x1E283Cu) << "the room between them";
}

} // namespace
