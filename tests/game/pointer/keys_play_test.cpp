// The small game of the touch tests played without a pointer: keys and a
// gamepad step a focus over its hotspots (row by row: button, stone, gem;
// door, lamp, altar; then the panel's key and letter) and click for the
// pointer; the focus outline; the loading screen's click by a key; the
// option that shows every hotspot, kept across runs.
#include "game/touch_game.h"
#include "support/image_compare.h"

using namespace glint::test;

namespace {

// Lines of an input file, one key or pad press every ten frames from
// frame 80, when the room is up.
std::string pressed(const std::string& verb, std::initializer_list<const char*> names, int frame = 80) {
    std::string lines;
    for (const char* name : names) {
        lines += std::to_string(frame) + " " + verb + " " + name + "\n";
        frame += 10;
    }
    return lines;
}
std::string keys(std::initializer_list<const char*> names) { return pressed("key", names); }
// The first pad line plugs the pad in: a press of Guide, which does nothing, gives it a frame.
std::string pads(std::initializer_list<const char*> names) { return "70 pad guide\n" + pressed("pad", names); }

struct KeysCase {
    const char* name;
    std::string input;
    std::vector<std::string> written; // "result.txt"
    int frames = 250;
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

class KeysPlayTest : public TouchGameTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysPlayTest, TheGameHearsWhatTheKeysDid) {
    const KeysCase& c = GetParam();
    makeGame(0);
    CommandResult result = play(c.frames, c.input, {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(written("result.txt"), c.written);
}

const std::vector<std::string> kNothingHeard;

INSTANTIATE_TEST_SUITE_P(
    Focus, KeysPlayTest,
    ::testing::Values(
        KeysCase{"ReturnFirstFocusesThenClicks", keys({"return", "return"}), {"button"}},
        KeysCase{"TabGoesRowByRow", keys({"tab", "tab", "tab", "tab", "tab", "return"}), {"hover_begin", "lamp"}},
        KeysCase{"TabWrapsRoundAfterTheItems",
                 keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "return"}),
                 {"hover_begin", "hover_end", "button"}},
        KeysCase{"ShiftTabStepsBack", "80 key tab\n90 key tab\n100 keydown shift\n101 key tab\n103 keyup shift\n"
                                      "110 key return\n",
                 {"button"}},
        // From the button the stone lies to the right; below the stone the
        // lamp is nearer than the door, which lies as far down but aside.
        KeysCase{"ArrowsStepToTheNearestThatWay", keys({"tab", "right", "down", "return"}), {"hover_begin", "lamp"}},
        KeysCase{"AnArrowWithNothingThatWayStays", keys({"tab", "up", "left", "return"}), {"button"}},
        // The key is taken by Return in its panel, carried up to the door
        // and used there. The pointer passes the lamp on the way, and the
        // lamp hears it as it would from a mouse.
        KeysCase{"ItemTakenAndUsedByKeys",
                 keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "return", "up", "return"}),
                 {"hover_begin", "hover_end", "taken 0", "door", "untaken 0"}},
        // The key used on the door ends the door's task (another one takes
        // the door): the next arrow steps from where the door was.
        KeysCase{"AnArrowStepsFromATaskThatEnded",
                 keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "return", "up", "return", "right", "return"}),
                 {"hover_begin", "hover_end", "taken 0", "door", "untaken 0", "hover_begin", "lamp"}},
        KeysCase{"EscapePutsTheCarriedItemBack",
                 keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "return", "escape"}),
                 {"hover_begin", "hover_end", "taken 0", "untaken 1"}},
        KeysCase{"BackspacePutsTheCarriedItemBack",
                 keys({"tab", "tab", "tab", "tab", "tab", "tab", "tab", "return", "backspace"}),
                 {"hover_begin", "hover_end", "taken 0", "untaken 1"}},
        KeysCase{"PadStepsAndClicks", pads({"dpright", "dpright", "dpdown", "a"}), {"hover_begin", "lamp"}},
        KeysCase{"PadYGoesToTheItemsAndBPutsBack", pads({"y", "a", "b"}), {"taken 0", "untaken 1"}},
        KeysCase{"PadUsesTheKeyOnTheDoor", pads({"y", "a", "dpup", "a"}), {"taken 0", "door", "untaken 0"}},
        // With a shoulder held the stick steers the pointer itself, here
        // pushed too little to step the focus: from the door right onto the
        // lamp in a second and a half, where A clicks.
        KeysCase{"PadStickSteersThePointerWhileAShoulderIsHeld",
                 pads({"a", "dpdown"}) + "110 paddown leftshoulder\n111 padaxis leftx 10486\n"
                                         "257 padaxis leftx 0\n258 padup leftshoulder\n270 pad a\n",
                 {"hover_begin", "lamp"}, 300}),
    [](const auto& info) { return std::string(info.param.name); });

class KeysRunTest : public TouchGameTest {
protected:
    void SetUp() override {
        TouchGameTest::SetUp();
        makeGame(0);
    }
    void configure(const std::string& lines) {
        file("data/game.cfg", readFile(game / "data/game.cfg") + lines);
    }
};

constexpr uint32_t kThing = 0x9696A0; // rgb(150,150,160)
constexpr uint32_t kOutline = 0x20E040;

// The focus is outlined round the button's hotspot in the game's colour,
// until the mouse moves; the show-hotspots key outlines every hotspot
// while the option is on.
TEST_F(KeysRunTest, TheFocusOutlineAndEveryHotspotShown) {
    configure("focus_outline_r=32\r\nfocus_outline_g=224\r\nfocus_outline_b=64\r\nfocus_outline_width=4\r\n");
    file("data/_interface/game.script", readFile(game / "data/_interface/game.script") +
                                            "init {\n  set ##Option_show_hotspots 1\n}\n");
    CommandResult result = play(200, "80 key tab\n100 move 300 180\n120 keydown h\n",
                                {{95, "focused"}, {110, "moved"}, {130, "all"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string focused = readFile(shot("focused"));
    EXPECT_TRUE(channelsNear(pngPixel(focused, 45, 52), kOutline, 3)) << "the button's left edge";
    EXPECT_TRUE(channelsNear(pngPixel(focused, 145, 140), kThing, 3)) << "the lamp has none";
    EXPECT_TRUE(channelsNear(pngPixel(readFile(shot("moved")), 45, 52), kThing, 3)) << "hidden by the mouse";
    const std::string all = readFile(shot("all"));
    EXPECT_TRUE(channelsNear(pngPixel(all, 145, 140), kOutline, 3)) << "the lamp's left edge";
    EXPECT_TRUE(channelsNear(pngPixel(all, 45, 52), kOutline, 3)) << "the button's";
}

// The loading screen waits for a click; Return gives it.
TEST_F(KeysRunTest, ReturnPassesClickToContinue) {
    configure("BuildClickAfterLoading=1\r\n");
    file("data/_interface/loading/_loading.scene",
         R"({"elements": {"loading_continue": {"I": ["continue.png"], "D": [40, 20]}}})");
    image("data/_interface/loading/continue.png", "white");
    CommandResult result = play(250, "60 key return\n" + pressed("key", {"tab", "return"}, 150), {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(written("result.txt"), std::vector<std::string>{"button"});
}

// The option is written to options.cfg when the game ends and read by
// the next start.
TEST_F(KeysRunTest, ShowHotspotsIsKeptAcrossRuns) {
    file("data/_interface/game.script",
         readFile(game / "data/_interface/game.script") +
             "init {\n  flog \"result.txt\" ##Option_show_hotspots\n  set ##Option_show_hotspots 1\n}\n");
    ASSERT_EQ(play(100, "", {}).status, 0);
    ASSERT_EQ(play(100, "", {}).status, 0);
    EXPECT_EQ(written("result.txt"), (std::vector<std::string>{"0", "1"}));
}

} // namespace
