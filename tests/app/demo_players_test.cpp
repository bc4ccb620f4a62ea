// The sample game's players' page: the arrows of its mark point at the
// current player's plaque, as players are added and chosen.
#include "support/image_compare.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace glint::test;

namespace fs = std::filesystem;

namespace {

// The mark's left arrow beside the plaque of slot n (1 to 5).
constexpr int kArrowX = 317;
int plaqueY(int n) { return 384 - 250 + 70 * n; }

TEST(DemoPlayers, TheMarkPointsAtTheCurrentPlayer) {
    TempDir home, out;
    writeFile(out / "input.txt", "120 click 10 10\n"
                                 "330 click 10 10\n"
                                 "460 click 500 600\n"
                                 // Ada, then Bob, each current when named; then Ada again.
                                 "560 click 302 639\n"
                                 "580 text Ada\n"
                                 "600 key return\n"
                                 "620 shot ada.png\n"
                                 "640 click 302 639\n"
                                 "660 text Bob\n"
                                 "680 key return\n"
                                 "700 shot bob.png\n"
                                 "720 click 512 204\n"
                                 "760 shot chosen.png\n"
                                 "770 quit\n");
    CommandResult result = runCommand("cd " + shellQuote(out.str()) + " && XDG_DATA_HOME=" + shellQuote(home.str()) +
                                      " " + shellQuote(playerPath()) + " " +
                                      shellQuote((sourceDir() / "games" / "demo").string()) +
                                      " --headless --frames 800 --input input.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string ada = readFile(out / "ada.png"), bob = readFile(out / "bob.png"),
                      chosen = readFile(out / "chosen.png");
    const uint32_t arrow = pngPixel(ada, kArrowX, plaqueY(1));
    EXPECT_NE(arrow, pngPixel(ada, kArrowX, plaqueY(2))) << "no arrow beside a plaque that is not current";
    EXPECT_EQ(pngPixel(bob, kArrowX, plaqueY(2)), arrow) << "Bob is current";
    EXPECT_NE(pngPixel(bob, kArrowX, plaqueY(1)), arrow);
    EXPECT_EQ(pngPixel(chosen, kArrowX, plaqueY(1)), arrow) << "Ada is chosen again";
    EXPECT_NE(pngPixel(chosen, kArrowX, plaqueY(2)), arrow);
}

// The name field asks for text from the click that opens it until Return
// takes the name, so that a player on a phone has a keyboard to type with.
TEST(DemoPlayers, TheNameFieldAsksForTextWhileItIsOpen) {
    TempDir home, out;
    writeFile(out / "input.txt", "120 click 10 10\n330 click 10 10\n460 click 500 600\n560 click 302 639\n"
                                 "580 text Ada\n600 key return\n640 quit\n");
    CommandResult result = runCommand("cd " + shellQuote(out.str()) + " && XDG_DATA_HOME=" + shellQuote(home.str()) +
                                      " " + shellQuote(playerPath()) + " " +
                                      shellQuote((sourceDir() / "games" / "demo").string()) +
                                      " --headless --frames 700 --input input.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string asked = "Window: the game asks for text\n", ended = "Window: the game no longer asks for text\n";
    size_t askedAt = result.err.find(asked), endedAt = result.err.find(ended);
    ASSERT_NE(askedAt, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(asked, askedAt + 1), std::string::npos) << "asked once";
    ASSERT_NE(endedAt, std::string::npos) << result.err;
    EXPECT_LT(askedAt, endedAt);
    EXPECT_LT(endedAt, result.err.find("OpenGL: cleaned up")) << "Return ended it, not the end of the run";
}

// A new player whose first save the disk refuses (here a folder stands
// where the file is made) is told so on the players' page, where the
// sample game keeps its messages.
TEST(DemoPlayers, APlayerWhoseFirstSaveIsRefusedIsTold) {
    TempDir home, out;
    auto play = [&](const std::string& input, int frames) {
        writeFile(out / "input.txt", input);
        return runCommand("cd " + shellQuote(out.str()) + " && XDG_DATA_HOME=" + shellQuote(home.str()) + " " +
                          shellQuote(playerPath()) + " " + shellQuote((sourceDir() / "games" / "demo").string()) +
                          " --headless --frames " + std::to_string(frames) + " --input input.txt");
    };
    ASSERT_EQ(play("10 quit\n", 20).status, 0); // makes the per-user folder
    fs::path folder;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.path().filename() == "options.cfg")
            folder = entry.path().parent_path();
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder / "Ada.profile.part" / "in_the_way");

    CommandResult told = play("120 click 10 10\n330 click 10 10\n460 click 500 600\n560 click 302 639\n"
                              "580 text Ada\n600 key return\n640 shot told.png\n660 quit\n",
                              700);
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_NE(told.err.find("System: the game could not be saved to"), std::string::npos) << told.err;
    expectPngMatches(readFile(out / "told.png"), (sourceDir() / "tests/app/expected/demo_save_refused.png").string(),
                     2, 4);
}

} // namespace
