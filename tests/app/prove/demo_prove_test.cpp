// The sample game proved finishable: from its menu, by its own hints, to
// the ending and the restart at the menu; and with every step's game
// saved and loaded again on the way.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <regex>

using namespace glint::test;

namespace {

TEST(DemoProve, FinishesTheGameFromTheMenuByItsHints) {
    const std::filesystem::path demo = sourceDir() / "games" / "demo";
    CommandResult result = runCommand(shellQuote(playerPath()) + " prove " + shellQuote(demo.string()) + " --input " +
                                      shellQuote((demo / "prove_start.txt").string()));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\\nfinished in [0-9]+ steps\\n$"))) << result.out;
    // The oil can is blocked by the crate in front of it: the hint names
    // the crate first, and the can only once the crate is moved.
    const size_t crate = result.out.find(" in cellar: shift: click ");
    const size_t can = result.out.find(" in cellar: pick_can: click ");
    ASSERT_NE(crate, std::string::npos) << result.out;
    ASSERT_NE(can, std::string::npos) << result.out;
    EXPECT_LT(crate, can) << result.out;
    // The workroom is searched, and what was found there is used on the lamp.
    EXPECT_NE(result.out.find(" in cellar_ho: find_wick: click "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" in lamp_room: fit_wick: take item_wick at "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" in sub_ending: finish: click "), std::string::npos) << result.out;
}

// After every step the game is saved, loaded into a fresh run and compared
// with itself, and the proof goes on from the loaded game: every save of
// the sample game comes back, and the game is still finished.
TEST(DemoProve, EverySaveComesBackOnTheWayToTheEnding) {
    TempDir home;
    const std::filesystem::path demo = sourceDir() / "games" / "demo";
    CommandResult result = runCommand("XDG_DATA_HOME=" + shellQuote(home.str()) + " " + shellQuote(playerPath()) +
                                      " prove " + shellQuote(demo.string()) + " --saves --input " +
                                      shellQuote((demo / "prove_start.txt").string()));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\\nfinished in [0-9]+ steps\\n$"))) << result.out;
}

// An update of the sample game renames the crate's task and says so in its
// renames: the save the released game leaves after the crate was moved
// (step 15) still has it moved, and the update is finished from there.
TEST(DemoProve, AnUpdateFinishesFromTheReleasedGamesSaves) {
    TempDir home, update;
    const std::filesystem::path demo = sourceDir() / "games" / "demo";
    std::filesystem::copy(demo, update.path(), std::filesystem::copy_options::recursive);
    writeFile(update / "data/game.cfg", readFile(update / "data/game.cfg") + "\nBuildGameRevision=2\n");
    std::string cellar = readFile(update / "data/rooms/cellar/cellar.script");
    for (const auto& [from, to] : {std::pair{"task shift ", "task push_crate "}, {"@shift", "@push_crate"},
                                   {"@shift", "@push_crate"}}) {
        ASSERT_NE(cellar.find(from), std::string::npos) << from;
        cellar.replace(cellar.find(from), std::string(from).size(), to);
    }
    writeFile(update / "data/rooms/cellar/cellar.script", cellar);
    writeFile(update / "data/renames.cfg", "revision 2\ntask cellar @shift = @push_crate\n");
    CommandResult result = runCommand("XDG_DATA_HOME=" + shellQuote(home.str()) + " " + shellQuote(playerPath()) +
                                      " prove " + shellQuote(update.str()) + " --saves-from " +
                                      shellQuote(demo.string()) + " --every 15 --input " +
                                      shellQuote((demo / "prove_start.txt").string()));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\nfrom step 15 of [^\n]*: finished in [0-9]+ steps\n")))
        << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\nfinished from every save of [^\n]* \\(1 saves\\)\n$")))
        << result.out;
}

// By keys alone from the room on: every step is key presses through the
// focus, each line naming them, and the game is still finished; read aloud,
// what the focus reaches is said (here into the speech log alone).
TEST(DemoProve, FinishesTheGameByKeysAloneAndSaysWhatTheFocusReaches) {
    TempDir home;
    const std::filesystem::path demo = sourceDir() / "games" / "demo";
    const std::filesystem::path speech = home / "speech.log";
    CommandResult result = runCommand(
        "XDG_DATA_HOME=" + shellQuote(home.str()) + " SPEECHD_ADDRESS=unix_socket:" +
        shellQuote((home / "no-speech.sock").string()) + " GLINT_SPEECH_LOG=" + shellQuote(speech.string()) + " " +
        shellQuote(playerPath()) + " prove " + shellQuote(demo.string()) + " --keys --read-aloud --input " +
        shellQuote((demo / "prove_start.txt").string()));
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\\nfinished in [0-9]+ steps\\n$"))) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(" in study: [a-z_]+: keys (tab |shift\\+tab )*return\\n")))
        << result.out;
    EXPECT_EQ(result.out.find(": click "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" in lamp_room: fit_wick: keys "), std::string::npos) << result.out;
    EXPECT_NE(readFile(speech).find("Writing desk"), std::string::npos) << readFile(speech);
}

} // namespace
