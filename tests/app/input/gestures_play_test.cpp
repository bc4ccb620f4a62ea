// Fingers on a touch screen through the whole player, a game built for the
// mouse: each gesture reaches the active scene's handler with its values,
// the first finger of a touch is the pointer (a tap clicks), and the other
// fingers leave the pointer where it is.
#include "game/game_folder.h"

#include <cstdlib>
#include <filesystem>

using namespace glint::test;

namespace {

class GesturesPlayTest : public GameFolderTest {
protected:
    void SetUp() override {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n",
                    "data/_interface/loading\r\ndata/startup\r\n");
        // A key writes down where the pointer is.
        file("data/_interface/game.script",
             "fun on_char_event %c {\n  flog \"got.txt\" pointer #startup:Pointer_x #startup:Pointer_y\n}\n");
        // The button covers 240-280 x 180-220.
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
                 "button": {"I": ["button.png"], "D": [40, 40], "X": 100, "Y": 80, "Z": 5}}})",
              "action press hand $button ? {\n  do {\n    flog \"got.txt\" clicked\n  }\n}\n"
              "fun on_tap %x %y {\n  flog \"got.txt\" tap %x %y\n}\n"
              "fun on_double_tap %x %y {\n  flog \"got.txt\" double_tap %x %y\n}\n"
              "fun on_pan_begin %x %y {\n  flog \"got.txt\" pan_begin %x %y\n}\n"
              "fun on_pan %x %y {\n  flog \"got.txt\" pan %x %y\n}\n"
              "fun on_pan_end %x %y {\n  flog \"got.txt\" pan_end %x %y\n}\n"
              "fun on_pinch_begin %s {\n  flog \"got.txt\" pinch_begin %s\n}\n"
              "fun on_pinch %s {\n  flog \"got.txt\" pinch %s\n}\n"
              "fun on_pinch_end %s {\n  flog \"got.txt\" pinch_end %s\n}\n"
              "fun on_swipe %d {\n  flog \"got.txt\" swipe %d\n}\n"
              "fun on_rotating_begin %a {\n  flog \"got.txt\" rotating_begin %a\n}\n"
              "fun on_rotating %a {\n  flog \"got.txt\" rotating %a\n}\n"
              "fun on_rotating_end %a {\n  flog \"got.txt\" rotating_end %a\n}\n"
              "init {\n  enable @press\n}\n");
        image("data/startup/bg.png", "rgb(30,60,40)");
        image("data/startup/button.png", "white");
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1); }
    // What the handlers wrote; "" when they wrote nothing.
    std::string got() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == "got.txt")
                return readFile(entry.path());
        return "";
    }

    TempDir home;
};

// A swipe is a fast stroke: its pan comes with it.
std::string swipe(int frame, int x1, int y1, int x2, int y2) {
    auto at = [](int from, int to, int part) { return std::to_string(from + (to - from) * part / 2); };
    std::string f = std::to_string(frame) + " ";
    return f + "touch down " + at(x1, x2, 0) + " " + at(y1, y2, 0) + "\n" + std::to_string(frame + 1) +
           " touch move " + at(x1, x2, 1) + " " + at(y1, y2, 1) + "\n" + std::to_string(frame + 2) +
           " touch move " + at(x1, x2, 2) + " " + at(y1, y2, 2) + "\n" + std::to_string(frame + 3) + " touch up\n";
}

TEST_F(GesturesPlayTest, EachGestureReachesItsHandler) {
    CommandResult result = play(300,
                                "100 touch down 40 40\n102 touch up\n"  // a tap
                                "110 touch down 44 42\n112 touch up\n"  // and another near it: a double tap
                                "130 touch down 100 100\n"              // a slow pan
                                "131 touch move 110 100\n"              // still within a tap
                                "132 touch move 130 100\n133 touch move 160 100\n160 touch up\n"
                                "170 touch down 100 120\n170 touch down 200 120 1\n" // a pinch
                                "172 touch move 225 120 1\n174 touch move 250 120 1\n176 touch up 1\n176 touch up\n"
                                "180 touch down 160 120\n180 touch down 200 120 1\n" // a rotation
                                "182 touch move 160 160 1\n184 touch move 120 120 1\n186 touch up 1\n186 touch up\n" +
                                    swipe(200, 160, 200, 160, 100) + swipe(210, 160, 40, 160, 140) +
                                    swipe(220, 260, 120, 160, 120) + swipe(230, 60, 120, 160, 120) + "250 quit\n",
                                {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(got(), "tap 40 40\ntap 44 42\ndouble_tap 44 42\n"
                     "pan_begin 130 100\npan 160 100\npan_end 160 100\n"
                     "pinch_begin 1.25\npinch 1.50\npinch_end 1.50\n"
                     "rotating_begin 90\nrotating 180\nrotating_end 180\n"
                     "pan_begin 160 150\npan 160 100\npan_end 160 100\nswipe up\n"
                     "pan_begin 160 90\npan 160 140\npan_end 160 140\nswipe down\n"
                     "pan_begin 210 120\npan 160 120\npan_end 160 120\nswipe left\n"
                     "pan_begin 110 120\npan 160 120\npan_end 160 120\nswipe right\n")
        << result.err;
}

TEST_F(GesturesPlayTest, TheFirstFingerIsThePointerAndATapClicks) {
    CommandResult result = play(300,
                                "100 touch down 260 200\n100 touch up\n" // touched and lifted within one frame
                                "120 touch down 40 40\n"                 // held while a second finger
                                "122 touch down 260 200 1\n124 touch move 262 202 1\n" // touches the button
                                "126 key p\n128 touch up 1\n128 touch up\n"
                                "140 touch down 100 60 1\n142 key p\n144 touch up 1\n" // finger 1 begins a touch
                                "160 move 20 30\n162 key p\n"                          // the mouse takes over
                                "170 quit\n",
                                {});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(got(), "tap 260 200\nclicked\npointer 40 40\npointer 100 60\ntap 100 60\npointer 20 30\n")
        << result.err;
}

} // namespace
