// A room written once as JSON and once in the letter-coded form, played
// headless with the same clicks: every picture is the same.
#include "game/game_folder.h"
#include "support/image_compare.h"

using namespace glint::test;

namespace {

// The box is 60 wide and its hotspot covers only its left half, x -30..0 from its pivot. The wheel
// moves along X and turns through "An".
const char* const kJsonRoom = R"({"elements": {
    "bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
    "wheel": {"I": ["wheel.png"], "D": [40, 40], "Z": 5, "X": [[0, -100], [200, 100]], "An": [[0, 0], [100, 90]]},
    "box": {"I": ["box.png"], "D": [60, 40], "X": -60, "Y": 60, "Z": 5,
            "Hs": [[[-30, -20], [0, -20], [0, 20], [-30, 20]]]}}})";

// "O" opens an object and "." closes it. A channel letter gives a key count, and that many "K"
// lines follow, each with a time and a value, or a value alone when there is one key. "A" here
// keys the angle, like the JSON "An". "q" gives the polygon count, "Q" a point count, and "u"/"v"
// the coordinates of each point in turn.
const char* const kLetterRoom = "O bg\nI bg.png\nD 320 240\nZ 1\nK 10\n.\n"
                                "O wheel\nI wheel.png\nD 40 40\nZ 1\nK 5\nX 2\nK 0 -100\nK 200 100\n"
                                "A 2\nK 0 0\nK 100 90\n.\n"
                                "O box\nI box.png\nD 60 40\nX 1\nK -60\nY 1\nK 60\nZ 1\nK 5\n"
                                "q 1\nQ 4\nu -30\nv -20\nu 0\nv -20\nu 0\nv 20\nu -30\nv 20\n.\n";

class LetterPlayTest : public GameFolderTest {
protected:
    // The game with its room in one form; the shots go to out/<form>_<name>.png.
    void play(bool json) {
        // The settings differ only in BuildSupportMScene, which the JSON form needs.
        commonFiles(std::string("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildForLUMO=1\r\n") +
                        (json ? "BuildSupportMScene=1\r\n" : ""),
                    "data/_interface/loading\r\ndata/startup\r\n");
        // The script makes the box takeable from the start and hides it when taken.
        scene("startup", json ? kJsonRoom : kLetterRoom,
              "action take hand $box ? {\n  do {\n    hide $box\n  }\n}\ninit {\n  enable @take\n}\n");
        image("data/startup/bg.png", "rgb(40,70,90)");
        image("data/startup/wheel.png", "rgb(230,200,60)");
        image("data/startup/box.png", "rgb(150,80,50)");
        const std::string form = json ? "json_" : "letter_";
        // The box is centred 60 left of and 60 below the 320 by 240 screen's centre, so it spans x
        // 70..130, with its hotspot on x 70..100. Shots fall at 80 with the wheel moving, at 95
        // after the missed click, and at 140 after the box is taken.
        CommandResult result = GameFolderTest::play(
            150,
            "90 click 115 180\n"  // the box's right half, outside its hotspot: nothing
            "100 click 85 180\n"  // its left half: the box goes
            "145 quit\n",
            {{(80), (form + "moving").c_str()}, {95, (form + "kept").c_str()}, {140, (form + "taken").c_str()}});
        ASSERT_EQ(result.status, 0) << result.err;
    }
};

// The JSON shots are checked against stored pictures with the default tolerance. The letter shots
// must equal the JSON shots exactly, with a tolerance of 0.
TEST_F(LetterPlayTest, BothFormsDrawTheSamePictures) {
    play(true);
    play(false);
    for (const char* name : {"moving", "kept", "taken"}) {
        expectPngMatches(readFile(shot((std::string("json_") + name).c_str())),
                         (sourceDir() / "tests/scene/expected" / (std::string("letters_") + name + ".png")).string());
        expectPngMatches(readFile(shot((std::string("letter_") + name).c_str())),
                         shot((std::string("json_") + name).c_str()), 0);
    }
}

// A room that asks for two other scenes with "+" objects, converted to
// JSON with the ".sxcfg" lines the tool prints: both forms make both
// sub-scenes.
TEST_F(GameFolderTest, ConvertedRoomsKeepEverySubSceneRequest) {
    commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildForLUMO=1\r\n",
                "data/_interface/loading\r\ndata/startup\r\ndata/shelf\r\ndata/lamp\r\n");
    scene("startup", "O root\n.\nO bg\nI bg.png\nD 320 240\nZ 1\nK 10\n.\nO +shelf\n.\nO +lamp\n.\n", "");
    scene("shelf", "O board\nI board.png\nD 40 40\nX 1\nK -80\nZ 1\nK 5\n.\n", "");
    scene("lamp", "O bulb\nI bulb.png\nD 40 40\nX 1\nK 80\nZ 1\nK 5\n.\n", "");
    image("data/startup/bg.png", "rgb(40,70,90)");
    image("data/shelf/board.png", "rgb(150,80,50)");
    image("data/lamp/bulb.png", "rgb(230,200,60)");
    ASSERT_EQ(play(100, "", {{90, "letters"}}).status, 0);

    for (const char* name : {"startup", "shelf", "lamp"}) {
        const std::string folder = (game / "data" / name).string();
        const std::string source = folder + "/_" + name + ".scene";
        CommandResult converted = runCommand(shellQuote(toolPath()) + " scene convert " + shellQuote(source) + " " +
                                             shellQuote(source + ".json"));
        ASSERT_EQ(converted.status, 0) << converted.err;
        // The JSON takes the letter file's own path, so the game reads it under the same name.
        std::filesystem::rename(source + ".json", source);
        // An .sxcfg is written only when the tool printed something, which here is the room's
        // requests for its sub-scenes.
        if (!converted.out.empty())
            file(std::string("data/") + name + "/_" + name + ".sxcfg", converted.out);
    }
    file("data/game.cfg", "BuildScreenW=320\r\nBuildScreenH=240\r\nBuildForLUMO=1\r\nBuildSupportMScene=1\r\n");
    ASSERT_EQ(play(100, "", {{90, "json"}}).status, 0);
    const std::string json = readFile(shot("json"));
    // The expected values are the images' fill colours, rgb(150,80,50) and rgb(230,200,60), read
    // at the board's centre 80 left of screen centre and the bulb's 80 right of it.
    EXPECT_EQ(pngPixel(json, 80, 120), 0x965032u) << "the shelf's board";
    EXPECT_EQ(pngPixel(json, 240, 120), 0xE6C83Cu) << "the lamp's bulb";
    expectPngMatches(json, shot("letters"), 0);
}

} // namespace
