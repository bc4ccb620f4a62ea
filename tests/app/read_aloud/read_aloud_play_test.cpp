// Read-aloud through the whole player: a room with a door that has a
// tooltip, a key that goes into the inventory and a hidden-object scene
// behind the door, played headless with GLINT_SPEECH_LOG. The speech
// service's address leads nowhere, as on a machine without one: the game
// plays on and says so once, and the log still holds every text.
#include "game/game_folder.h"


using namespace glint::test;

namespace {

class ReadAloudPlayTest : public GameFolderTest {
protected:
    ReadAloudPlayTest() {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
                    "BuildTexturesExt=png\r\n",
                    "data/_interface/loading\r\ndata/_interface/inventory\r\ndata/startup\r\n"
                    "data/startup/ho\r\n");
        scene("_interface/inventory",
              R"({"elements": {"item_key": {"I": ["key.png"], "D": [16, 16]},
                 "item_cup": {"I": ["key.png"], "D": [16, 16]}}})",
              "init {\n  set ^item_key.Total_count 1\n  set ^item_key.tooltip_text \"Brass key\"\n"
              "  set ^item_cup.Total_count 1\n  set ^item_cup.tooltip_text \"Tin cup\"\n}\n");
        // The switch stands for an options page: it turns read-aloud on and
        // keeps it in options.cfg.
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "key": {"I": ["key.png"], "D": [16, 16], "X": -100, "Y": -60, "Z": 5},
                 "switch": {"I": ["key.png"], "D": [16, 16], "X": -100, "Y": 60, "Z": 5},
                 "door": {"I": ["door.png"], "D": [30, 60], "X": 100, "Y": 0, "Z": 5}}})",
              "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n    complete\n  }\n}\n"
              "action read_aloud_on hand $switch ? {\n  do {\n    set_option_read_aloud 1\n    save_options\n  }\n}\n"
              "action open_shelf hand $door ? {\n  do {\n    goto +startup_ho\n  }\n}\n"
              "init {\n  set $door.tooltip_text \"Door to the shelf\"\n  text_to_speech \"Bonjour\" fr\n"
              "  enable @find_key\n  enable @read_aloud_on\n  enable @open_shelf\n}\n");
        // The room's hidden-object scene (a folder "ho" in the room's,
        // named after the room). Still to find: the coin (named by its
        // tooltip) and the cup (by the item it becomes). Not the ring,
        // which is hidden, nor the bead, whose task waits, nor the button,
        // which has no name.
        file("data/startup/ho/_ho.scene",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "coin": {"I": ["key.png"], "D": [16, 16], "X": -120, "Y": -80, "Z": 5},
                 "ring": {"I": ["key.png"], "D": [16, 16], "X": -80, "Y": -80, "Z": 5},
                 "bead": {"I": ["key.png"], "D": [16, 16], "X": -40, "Y": -80, "Z": 5},
                 "cup": {"I": ["key.png"], "D": [16, 16], "X": 0, "Y": -80, "Z": 5},
                 "button": {"I": ["key.png"], "D": [16, 16], "X": 40, "Y": -80, "Z": 5}}})");
        file("data/startup/ho/startup_ho.script",
              "task find_coin hand $coin ? {\n  do {\n    complete\n  }\n}\n"
              "task find_ring hand $ring ? {\n  do {\n    complete\n  }\n}\n"
              "task find_bead hand $bead ? {\n  do {\n    complete\n  }\n}\n"
              "task find_cup hand $cup ? {\n  do {\n    complete\n  }\n}\n"
              "action press hand $button ? {\n  do {\n  }\n}\n"
              "init {\n  set $coin.tooltip_text \"Old coin\"\n  set $cup.item ^item_cup\n  hide $ring\n"
              "  enable @find_coin\n  enable @find_ring\n  enable @find_cup\n  enable @press\n}\n");
        for (const char* folder : {"startup", "startup/ho"})
            image(std::string("data/") + folder + "/bg.png", "rgb(30,70,40)");
        image("data/_interface/inventory/key.png", "rgb(230,120,40)");
        for (const char* folder : {"startup", "startup/ho"})
            image(std::string("data/") + folder + "/key.png", "rgb(230,120,40)");
        image("data/startup/door.png", "rgb(90,90,90)");
    }

    // The player with the input, in its own per-user folder, the texts
    // spoken into speech.log.
    CommandResult run(const std::string& input, const std::string& options) {
        writeFile(out / "input.txt", input);
        return runCommand("XDG_DATA_HOME=" + shellQuote((out / "home").string()) +
                          " SPEECHD_ADDRESS=unix_socket:" + shellQuote((out / "no-speech.sock").string()) +
                          " GLINT_SPEECH_LOG=" + shellQuote((out / "speech.log").string()) + " " +
                          shellQuote(playerPath()) + " " + shellQuote(game.str()) + " --headless --input " +
                          shellQuote((out / "input.txt").string()) + " " + options);
    }
    std::string spoken() { return readFile(out / "speech.log"); }
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Screen points: the game is 320 x 240, element places count from its
// centre. The door is at 260, 120 and 30 pixels wide. Play begins once the
// first scene has faded in, some 60 frames after the start.
TEST_F(ReadAloudPlayTest, SaysTheHoverTheFindsAndTheObjectsToFind) {
    const std::string input = "80 click 60 60\n"    // the key, into the inventory
                              "100 move 255 120\n"  // onto the door
                              "110 move 265 130\n"  // still the door: nothing new
                              "120 move 160 200\n"  // off it
                              "130 move 260 120\n"  // onto it again
                              "140 click 260 120\n" // through it, to the shelf
                              "300 quit\n";
    CommandResult result = run(input, "--read-aloud");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(spoken(), "Bonjour\tfr\nBrass key\nDoor to the shelf\nDoor to the shelf\nOld coin, Tin cup\n");
    EXPECT_EQ(count(result.err, "Speech: no speech service"), 1u) << result.err;
}

// Off by default, even for the game's own text_to_speech; on from the
// moment the player chooses it, and still on when the game starts again.
TEST_F(ReadAloudPlayTest, ThePlayersChoiceIsKeptAcrossARestart) {
    CommandResult first = run("100 move 260 120\n110 click 60 180\n120 move 160 200\n130 move 260 120\n150 quit\n", "");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(spoken(), "Door to the shelf\n");

    CommandResult second = run("100 quit\n", "");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(spoken(), "Door to the shelf\nBonjour\tfr\n");
}

} // namespace
