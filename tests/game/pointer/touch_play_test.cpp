// A game built for touch in the headless player: clicks when the finger
// lifts, the take modes of items and elements, the long press, focus, the
// looks and the tooltip of the item in the hand; and a game built for the
// mouse played by a finger, and by a mouse.
#include "game/touch_game.h"
#include "support/image_compare.h"

#include <sstream>

using namespace glint::test;

namespace {

// The gestures of one finger as input lines.
std::string at(int frame, const char* verb, Place p) {
    return std::to_string(frame) + " " + verb + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}
std::string fingerDown(int frame, Place p) { return at(frame, "touch down", p); }
std::string fingerMove(int frame, Place p) { return at(frame, "touch move", p); }
std::string fingerUp(int frame) { return std::to_string(frame) + " touch up\n"; }
std::string tap(int frame, Place p) { return fingerDown(frame, p) + fingerUp(frame + 5); }
std::string dragged(int frame, Place from, Place to) {
    return fingerDown(frame, from) + fingerMove(frame + 5, to) + fingerUp(frame + 15);
}
// Away and back before the finger lifts where it came down.
std::string slidBack(int frame, Place from, Place to) {
    return fingerDown(frame, from) + fingerMove(frame + 5, to) + fingerMove(frame + 10, from) + fingerUp(frame + 15);
}

enum class Build { Touch, Mouse, MouseByFinger };

struct TouchCase {
    const char* name;
    Build build;
    std::string input;
    std::vector<std::string> written; // "result.txt"
};

void PrintTo(const TouchCase& c, std::ostream* out) { *out << c.name; }

// The same gestures made with the mouse: the pointer moves, the left
// button goes down and up.
std::string byMouse(const std::string& input) {
    std::istringstream lines(input);
    std::string line, out;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string frame, verb, what, x, y;
        words >> frame >> verb >> what >> x >> y;
        if (verb != "touch")
            out += line + "\n";
        else if (what == "up")
            out += frame + " up left\n";
        else
            out += frame + " move " + x + " " + y + "\n" + (what == "down" ? frame + " down left\n" : "");
    }
    return out;
}

class TouchRunTest : public TouchGameTest {
protected:
    // A run of the game made for the build; a game for the mouse played
    // with a mouse gets the finger's gestures as the mouse's.
    CommandResult played(Build build, const std::string& input, std::initializer_list<Shot> shots = {}) {
        if (!made_)
            makeGame(build == Build::Touch ? 1 : 0);
        made_ = true;
        return play(200, build == Build::Mouse ? byMouse(input) : input, shots);
    }

private:
    bool made_ = false;
};

class TouchPlayTest : public TouchRunTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchPlayTest, TheGameHearsWhatTheGestureDid) {
    const TouchCase& c = GetParam();
    CommandResult result = played(c.build, c.input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(written("result.txt"), c.written);
}

const std::vector<std::string> kNothingHeard;

INSTANTIATE_TEST_SUITE_P(
    Gestures, TouchPlayTest,
    ::testing::Values(
        // A touch build clicks when the finger lifts, unless it dragged.
        TouchCase{"TouchTapClicksWhenTheFingerLifts", Build::Touch, tap(80, kButton), {"button"}},
        TouchCase{"TouchFingerStillDownHasNotClicked", Build::Touch, fingerDown(80, kButton), kNothingHeard},
        TouchCase{"TouchSlideShorterThanADragStillClicks", Build::Touch, slidBack(80, kButton, {100, 60}), {"button"}},
        TouchCase{"TouchDragDoesNotClick", Build::Touch, slidBack(80, kButton, {150, 60}), kNothingHeard},
        TouchCase{"TouchLongPressOnNothing", Build::Touch, fingerDown(80, kNothing) + fingerUp(180), {"long_press"}},
        // An item of the panel: taken by the press (1), selected when the
        // finger lifts (2), dragged (3), pressed again when selected (4).
        // An item with a close-up is only clicked: a take there selects it.
        TouchCase{"TouchPressTakesAPanelItemAndTheLiftSelectsIt", Build::Touch, tap(80, kPanelKey),
                  {"taken 0", "selected"}},
        TouchCase{"TouchSelectedItemTappedInItsPanelGoesBack", Build::Touch, tap(80, kPanelKey) + tap(100, kPanelKey),
                  {"taken 0", "selected", "untaken 0"}},
        TouchCase{"TouchSelectedItemIsUsedByATapOnItsTarget", Build::Touch, tap(80, kPanelKey) + tap(100, kDoor),
                  {"taken 0", "selected", "door", "untaken 0"}},
        TouchCase{"TouchSelectedItemGoesBackAtATapOnNothing", Build::Touch, tap(80, kPanelKey) + tap(100, kNothing),
                  {"taken 0", "selected", "untaken 0"}},
        TouchCase{"TouchPanelItemDraggedOntoItsTarget", Build::Touch, dragged(80, kPanelKey, kDoor),
                  {"taken 0", "dragging", "door", "untaken 0"}},
        TouchCase{"TouchSelectedItemPressedAgainAndDragged", Build::Touch,
                  tap(80, kPanelKey) + dragged(100, kPanelKey, kDoor),
                  {"taken 0", "selected", "dragging", "door", "untaken 0"}},
        TouchCase{"TouchDraggedItemLetGoOverNothingGoesBack", Build::Touch, dragged(80, kPanelKey, kNothing),
                  {"taken 0", "dragging", "untaken 0"}},
        TouchCase{"TouchItemWithACloseUpIsClickedAndItsClickSelectsIt", Build::Touch, tap(80, kPanelLetter),
                  {"letter", "selected", "taken 0"}},
        // Elements of the room: a task that takes its own element acts on
        // the press; one that acts on a drag carries it off at once.
        TouchCase{"TouchElementTakenByAPressIsSelectedWhenTheFingerLifts", Build::Touch, tap(80, kStone),
                  {"taken 0", "selected"}},
        TouchCase{"TouchSelectedElementPressedAgainIsDropped", Build::Touch, tap(80, kStone) + tap(100, kStone),
                  {"taken 0", "selected", "untaken 0"}},
        TouchCase{"TouchElementTakenByAPressIsDraggedOntoItsTarget", Build::Touch, dragged(80, kStone, kAltar),
                  {"taken 0", "dragging", "altar", "untaken 0"}},
        TouchCase{"TouchSelectedElementPressedAgainIsDraggedOntoItsTarget", Build::Touch,
                  tap(80, kStone) + dragged(100, kStone, kAltar),
                  {"taken 0", "selected", "dragging", "altar", "untaken 0"}},
        TouchCase{"TouchElementTakenByADragFollowsTheFinger", Build::Touch, dragged(80, kGem, kNothing),
                  {"dragging", "taken 0", "untaken 0"}},
        // Focus regained: a touch build plays on at once, a mouse build
        // waits for a click, which only resumes.
        TouchCase{"TouchFocusRegainedPlaysOnAtOnce", Build::Touch,
                  "80 focus lost\n90 focus gained\n" + tap(100, kButton), {"button"}},
        TouchCase{"MouseFocusRegainedWaitsForAClick", Build::Mouse,
                  "80 focus lost\n90 focus gained\n" + tap(100, kButton), kNothingHeard},
        // A mouse build keeps its rules, and a finger plays it: a tap
        // clicks at once, a drag uses the item where the finger lifts, a
        // lifted finger hovers over nothing.
        TouchCase{"MouseDragKeepsThePanelItemInTheHand", Build::Mouse, dragged(80, kPanelKey, kDoor), {"taken 0"}},
        TouchCase{"MouseHoverStaysWhereThePointerRests", Build::Mouse, tap(80, kLamp), {"hover_begin", "lamp"}},
        TouchCase{"MouseDragBeginningOnASmallElementReachesItsTask", Build::Mouse, dragged(80, kGem, kNothing),
                  {"taken 0"}},
        TouchCase{"FingerDownOnAMouseBuildClicksAtOnce", Build::MouseByFinger, fingerDown(80, kButton), {"button"}},
        TouchCase{"FingerDragsAPanelItemOntoItsTarget", Build::MouseByFinger, dragged(80, kPanelKey, kDoor),
                  {"taken 0", "door", "untaken 0"}},
        TouchCase{"FingerLiftedLeavesNoHover", Build::MouseByFinger, tap(80, kLamp),
                  {"hover_begin", "lamp", "hover_end"}}),
    [](const auto& info) { return std::string(info.param.name); });

using TouchPictureTest = TouchRunTest;

uint32_t pixel(const std::string& png, int x, int y) { return pngPixel(png, x, y); }

constexpr uint32_t kTooltipBack = 0x3C281E; // rgb(60,40,30)
constexpr uint32_t kKey = 0xE67828;         // rgb(230,120,40)
constexpr uint32_t kRoom = 0x1E4628;        // rgb(30,70,40)

// The item in the hand: while it is selected it stays in its panel with
// its tooltip beside it, offset by BuildTouchTooltipOffsetX and Y; dragged,
// it is drawn at the finger (taken_offset_y above it) with the tooltip
// offset from there. The finger shows "touch_pressed" while it is down,
// "touch" once it lifts.
TEST_F(TouchPictureTest, TheItemInTheHandAndItsTooltip) {
    CommandResult result = played(Build::Touch,
                                  tap(80, kPanelKey) +                        // selected
                                      fingerDown(140, kPanelKey) +            // pressed again
                                      fingerMove(145, {200, 120}),           // dragged, held there
                                  {{135, "selected"}, {190, "dragged"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string selected = readFile(shot("selected"));
    EXPECT_TRUE(channelsNear(pixel(selected, 100 - 30 - 1, 218 - 60 - 3), kTooltipBack, 3)) << "beside the item";
    EXPECT_TRUE(channelsNear(pixel(selected, 100 + 10, 218 - 30), kRoom, 3)) << "not at the finger";
    EXPECT_TRUE(channelsNear(pixel(selected, 100 + 10, 218 + 10), kKey, 3)) << "in its panel";
    EXPECT_TRUE(channelsNear(pixel(selected, 100 + 2, 218 + 2), 0xFFFFFF, 3)) << "the lifted finger's look";

    const std::string dragged = readFile(shot("dragged"));
    EXPECT_TRUE(channelsNear(pixel(dragged, 200 + 10, 120 - 30), kKey, 3)) << "at the finger";
    EXPECT_TRUE(channelsNear(pixel(dragged, 200 - 30 - 1, 120 - 60 - 30 - 3), kTooltipBack, 3))
        << "the tooltip offset from the finger";
    EXPECT_TRUE(channelsNear(pixel(dragged, 200 + 2, 120 + 2), 0xFF0000, 3)) << "the pressed finger's look";
    EXPECT_EQ(written("result.txt"), (std::vector<std::string>{"taken 0", "selected", "dragging"}));
}

// The looks a touch build publishes to the pointer scene, and a mouse build
// played by a finger that draws no pointer at all.
TEST_F(TouchPictureTest, LooksFollowTheFinger) {
    CommandResult result = played(Build::Touch, tap(80, kButton));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> looks = written("looks.txt");
    ASSERT_GE(looks.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(looks.end() - 3, looks.end()),
              (std::vector<std::string>{"touch", "touch_pressed", "touch"}));
}

TEST_F(TouchPictureTest, AFingerOnAMouseBuildShowsNoPointer) {
    CommandResult mouse = played(Build::Mouse, fingerMove(80, kNothing), {{100, "mouse"}});
    ASSERT_EQ(mouse.status, 0) << mouse.err;
    EXPECT_TRUE(channelsNear(pixel(readFile(shot("mouse")), kNothing.x + 2, kNothing.y + 2), 0x0000FF, 3));
    CommandResult finger = played(Build::MouseByFinger, tap(80, kNothing), {{100, "finger"}});
    ASSERT_EQ(finger.status, 0) << finger.err;
    EXPECT_TRUE(channelsNear(pixel(readFile(shot("finger")), kNothing.x + 2, kNothing.y + 2), kRoom, 3));
}

} // namespace
