// The layouts of a touch build: the camera scales that fit a 400 x 300 game
// to the height (2) or the width (3) of a picture of another shape, and the
// loading screen fitted so from its first frame. A headless touch build
// cannot show them whole: its window, never in full screen, has the game's
// own shape, where every layout gives the scales 1.
#include "app/engine_fixture.h"

#include "app/options/options.h"
#include "engine/window/game_window.h"
#include "scene/scene.h"

using namespace glint;
using namespace glint::test;

namespace {

struct LayoutCase {
    const char* name;
    int level; // BuildForTouchPlatform
    int viewportWidth, viewportHeight;
    double scaleX, scaleY;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class TouchLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TouchLayoutTest, CameraScalesFitTheGameToThePicture) {
    const LayoutCase& c = GetParam();
    GameSettings settings;
    settings.screenW = 400;
    settings.screenH = 300;
    settings.touchPlatformLevel = c.level;
    KGameWindow window;
    window.viewportWidth = c.viewportWidth;
    window.viewportHeight = c.viewportHeight;
    OptionCells cells;
    updateDisplayValues(cells, window, settings);
    EXPECT_DOUBLE_EQ(cells.cameraScaleX.number, c.scaleX);
    EXPECT_DOUBLE_EQ(cells.cameraScaleY.number, c.scaleY);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TouchLayoutTest,
    ::testing::Values(LayoutCase{"MouseBuildKeepsItsScales", 0, 800, 400, 1, 1},
                      LayoutCase{"PlainTouchBuildKeepsItsScales", 1, 800, 400, 1, 1},
                      LayoutCase{"HeightFittedInAWidePicture", 2, 800, 400, 400.0 * 4 / 3 / 800, 1},
                      LayoutCase{"HeightFittedInATallPicture", 2, 400, 600, 2, 1},
                      LayoutCase{"WidthFittedInAWidePicture", 3, 800, 400, 1, 1.5},
                      LayoutCase{"WidthFittedInATallPicture", 3, 400, 600, 1, 0.5},
                      LayoutCase{"GameShapedPicture", 2, 800, 600, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Before the scripts' variables exist (loading step 4), a touch build's
// loading screen already takes the scales of the window's picture.
using TouchLoadingTest = EngineFixture;

TEST_F(TouchLoadingTest, ATouchBuildsLoadingScreenFitsThePictureFromItsFirstFrame) {
    for (int level : {0, 2}) {
        makeGame("BuildForLUMO=1\r\nBuildForTouchPlatform=" + std::to_string(level) + "\r\n");
        MEngine& engine = start();
        ASSERT_GE(engine.phase, 1);
        ASSERT_LE(engine.phase, 3);
        ASSERT_NE(engine.loadingScene, nullptr);
        app->options.cameraScaleX = Value::fromNumber(0.75);
        app->options.cameraScaleY = Value::fromNumber(1.5);
        engine.drawGame();
        const SceneCamera& camera = engine.loadingScene->camera;
        EXPECT_FLOAT_EQ(camera.scaleX, level ? 0.75f : 1) << level;
        EXPECT_FLOAT_EQ(camera.scaleY, level ? 1.5f : 1) << level;
    }
}

} // namespace
