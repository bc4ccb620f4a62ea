// The download and alert commands in the headless player: a picture comes
// from a server on 127.0.0.1 into a placeholder, and an alert is answered.
#include "game/game_folder.h"
#include "local_http_server.h"
#include "support/image_compare.h"

using namespace glint::test;

namespace {

// Each test gets its own local HTTP server as a fixture member, and registers every path before
// the scene script that names its URL is written.
class NetworkPlayTest : public GameFolderTest {
protected:
    LocalHttpServer server;
};

TEST_F(NetworkPlayTest, ADownloadedPictureReplacesThePlaceholder) {
    // Red above, blue below: the picture keeps its orientation.
    CommandResult picture =
        runCommand("convert -size 8x8 xc:red -fill blue -draw 'rectangle 0,4 7,7' png:-");
    // A nonzero status means the image tool made no picture, so there would be nothing to serve.
    ASSERT_EQ(picture.status, 0) << picture.err;
    // Status 200 with the PNG bytes as the body makes this the success case that the arrived
    // callback tests for.
    server.serve("/portrait.png", {200, picture.out});
    commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                "data/_interface/loading\r\ndata/startup\r\n");
    // The 120×120 photo sits 60 pixels left of centre above the background, which has Z 10.
    // Arrived shows the loaded mark only for status 200. Yes shows the answered mark. The last
    // argument, 1, is the value handed to the callback as %v.
    scene("startup",
          R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
             "photo": {"I": ["placeholder.png"], "D": [120, 120], "X": -60, "Z": 5},
             "loaded": {"I": ["mark.png"], "D": [20, 20], "X": 100, "Y": -80, "Z": 4},
             "answered": {"I": ["mark.png"], "D": [20, 20], "X": 100, "Y": 80, "Z": 4}}})",
          "fun arrived %v %code %status {\n  if %status = 200 {\n    show $loaded\n  }\n}\n"
          "fun yes {\n  show $answered\n}\n"
          "init {\n  hide $loaded\n  hide $answered\n"
          "  url_get_image \"" + server.url("/portrait.png") + "\" $photo &arrived 1\n"
          "  show_alert welcome_title welcome_text welcome_yes &yes\n}\n");
    image("data/startup/bg.png", "rgb(60,60,60)");
    image("data/startup/placeholder.png", "rgb(200,200,200)");
    image("data/startup/mark.png", "rgb(40,220,40)");
    // Headless, each update waits for the downloads in flight: the picture
    // is in place from the first update of play on.
    CommandResult result = play(100, "", {{100, "downloaded"}});
    // A failed play leaves no shot to compare, so the test stops here.
    ASSERT_EQ(result.status, 0) << result.err;
    // The stored PNG holds the expected frame: downloaded picture, loaded mark and answered mark.
    expectPngMatches(readFile(shot("downloaded")), (sourceDir() / "tests/script/network/expected/downloaded.png").string());
    // The player writes this line to its error output when it answers the queued alert, so its
    // presence shows that the alert was shown and answered.
    EXPECT_NE(result.err.find("System: alert 1 \"welcome_title\" answered with button 1"), std::string::npos)
        << result.err;
}

TEST_F(NetworkPlayTest, EachElementShowsItsOwnDownloadedPicture) {
    // One 8×8 solid picture per colour, served as /red.png and /blue.png. Nothing is served at
    // /gone.png.
    for (const char* colour : {"red", "blue"}) {
        CommandResult picture = runCommand(std::string("convert -size 8x8 xc:") + colour + " png:-");
        ASSERT_EQ(picture.status, 0) << picture.err;
        server.serve(std::string("/") + colour + ".png", {200, picture.out});
    }
    // Three avatars made from one placeholder; the third picture is missing.
    commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                "data/_interface/loading\r\ndata/startup\r\n");
    // With a 320-wide screen the centre is x=160, so X -100, 0 and 100 put the avatars' centres at
    // x=60, 160 and 260, all at y=120.
    scene("startup",
          R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
             "left": {"I": ["placeholder.png"], "D": [60, 60], "X": -100, "Z": 5},
             "middle": {"I": ["placeholder.png"], "D": [60, 60], "Z": 5},
             "right": {"I": ["placeholder.png"], "D": [60, 60], "X": 100, "Z": 5}}})",
          "init {\n  url_get_image \"" + server.url("/red.png") + "\" $left 0 0\n"
          "  url_get_image \"" + server.url("/blue.png") + "\" $middle 0 0\n"
          "  url_get_image \"" + server.url("/gone.png") + "\" $right 0 0\n}\n");
    image("data/startup/bg.png", "rgb(60,60,60)");
    image("data/startup/placeholder.png", "rgb(200,200,200)");
    CommandResult result = play(100, "", {{100, "avatars"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string avatars = readFile(shot("avatars"));
    // The centre pixel of each avatar is read. Left should show the red download.
    EXPECT_EQ(pngPixel(avatars, 60, 120), 0xFF0000u) << "left";
    EXPECT_EQ(pngPixel(avatars, 160, 120), 0x0000FFu) << "middle";
    // rgb(200,200,200) is 0xC8C8C8, which is the placeholder's own colour.
    EXPECT_EQ(pngPixel(avatars, 260, 120), 0xC8C8C8u) << "right: its download failed, the placeholder stays";
}

} // namespace
