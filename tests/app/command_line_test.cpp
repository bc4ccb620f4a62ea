/*
 * Tests the player's command-line parser, the input-script reader that turns timed lines into a
 * list of scripted inputs, and the lookup from key names to engine keys. Each test feeds text or
 * argument lists in and checks the filled-in structures, the expanded sequence of frame and verb
 * pairs, or that a failure leaves an error message naming its line.
 */
#include "app/command_line.h"
#include "app/headless/headless.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

// Takes the vector by value so tests can pass a braced list of strings straight in.
bool parse(std::vector<std::string> arguments, PlayerOptions& options, std::string& error) {
    return parsePlayerArguments(arguments, options, error);
}

TEST(CommandLine, ReadsTheGameFolderAndTheHeadlessOptions) {
    PlayerOptions options;
    std::string error;
    // The shot "70:b:c.png" splits only at its first colon, which is why shots[1].path is
    // "b:c.png"; "-streaming" with a single dash is accepted as well.
    ASSERT_TRUE(parse({"games/demo", "--headless", "--frames", "120", "--frame-ms", "16", "--shot", "60:a.png",
                       "--shot", "70:b:c.png", "-streaming", "--dev", "--read-aloud"},
                      options, error))
        << error;
    EXPECT_EQ(options.gameDir, "games/demo");
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.streaming);
    EXPECT_TRUE(options.dev);
    EXPECT_TRUE(options.readAloud);
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.frameMs, 16);
    ASSERT_EQ(options.shots.size(), 2u);
    EXPECT_EQ(options.shots[1].path, "b:c.png");
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    // Each list must be refused with a non-empty error, among them --frames without --headless, a
    // missing or zero or non-numeric value, a shot with no path or at frame 0, and an unknown
    // option.
    const std::vector<std::vector<std::string>> bad = {
        {"a", "b"}, {"--frames", "10"}, {"--headless", "--frames"}, {"--headless", "--frames", "0"},
        {"--headless", "--frame-ms", "x"}, {"--headless", "--shot", "60"}, {"--headless", "--shot", "0:a.png"},
        {"--fast"},
    };
    for (const auto& arguments : bad) {
        PlayerOptions options;
        std::string error;
        // arguments[0] only labels the failing case in the test output.
        EXPECT_FALSE(parse(arguments, options, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(InputScript, ExpandsClicksAndKeysIntoPressAndRelease) {
    std::vector<ScriptedInput> inputs;
    std::string error;
    ASSERT_TRUE(parseInputScript("# a comment\n5 click 100 200\n\n7 key f12  # save\n9 text set #a ##b\n"
                                 "10 focus lost\n11 shot out.png\n11 memory at the menu\n12 reload\n13 wait ready\n"
                                 "14 touch down 30 40 2\n15 touch move 31 41 2\n16 touch up\n17 pad a\n"
                                 "18 paddown leftshoulder\n19 padaxis leftx -32768\n20 padup leftshoulder\n21 quit\n",
                                 inputs, error))
        << error;
    std::vector<std::pair<int, std::string>> got;
    for (const ScriptedInput& input : inputs)
        got.emplace_back(input.frame, input.verb);
    // A click expands to move and down on its frame and up on the next, a key to keydown then
    // keyup a frame later, and "pad a" to paddown and padup, so frame 18 holds that padup before
    // the separate paddown. Blank lines and "#" comments yield nothing.
    const std::vector<std::pair<int, std::string>> expected = {
        {5, "move"}, {5, "down"}, {6, "up"}, {7, "keydown"}, {8, "keyup"},
        {9, "text"}, {10, "focus"}, {11, "shot"}, {11, "memory"}, {12, "reload"}, {13, "wait"},
        {14, "touchdown"}, {15, "touchmove"}, {16, "touchup"}, {17, "paddown"}, {18, "padup"},
        {18, "paddown"}, {19, "padaxis"}, {20, "padup"}, {21, "quit"}};
    EXPECT_EQ(got, expected);
    // Indices follow the expanded list, so inputs[5] is the text entry, inputs[11] the touchdown
    // and inputs[17] the padaxis.
    EXPECT_EQ(inputs[0].x, 100);
    EXPECT_EQ(inputs[5].text, "set #a ##b"); // typed as it stands, "#" included
    EXPECT_EQ(inputs[8].text, "at the menu");
    EXPECT_EQ(inputs[10].text, "ready");
    EXPECT_EQ(inputs[11].x, 30);
    EXPECT_EQ(inputs[11].y, 40);
    EXPECT_EQ(inputs[11].finger, 2);
    EXPECT_EQ(inputs[13].finger, 0) << "finger 0 by default";
    EXPECT_EQ(inputs[14].text, "a");
    EXPECT_EQ(inputs[17].text, "leftx");
    EXPECT_EQ(inputs[17].x, -32768);
}

TEST(InputScript, NamesTheLineOfAnError) {
    const char* const bad[] = {"0 quit", "1 jump", "1 move 10", "1 down middle", "1 key enter", "1 focus away",
                               "1 quit now", "x quit", "1", "1 wait", "1 reload now", "1 touch", "1 touch tap 1 2",
                               "1 touch down 10", "1 touch move 1 2 10", "1 touch up -1", "1 touch up 1 2",
                               "1 pad z", "1 paddown", "1 padaxis leftx", "1 padaxis leftx 32768",
                               "1 padaxis middle 0", "1 padaxis lefty 10 20"};
    for (const char* line : bad) {
        std::vector<ScriptedInput> inputs;
        std::string error;
        EXPECT_FALSE(parseInputScript(std::string("2 quit\n") + line + "\n", inputs, error)) << line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(InputScript, KeyNamesMapToTheEngineKeys) {
    int virtualKey = 0, sdlKey = 0;
    for (const char* name : {"escape", "space", "return", "tab", "backspace", "delete", "home", "end", "left",
                             "right", "up", "down", "grave", "a", "z", "0", "9", "f1", "f12"})
        EXPECT_TRUE(scriptedKey(name, virtualKey, sdlKey)) << name;
    // Names are case-sensitive, function keys run from f1 to f12 without leading zeros, and
    // "enter" is refused though "return" works.
    for (const char* name : {"f13", "f0", "f01", "A", "enter", ""})
        EXPECT_FALSE(scriptedKey(name, virtualKey, sdlKey)) << name;
}

} // namespace
