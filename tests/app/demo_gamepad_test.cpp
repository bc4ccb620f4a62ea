// The sample game's first room played with a gamepad alone: from the
// splash screens through the players' page (the name typed on the
// keyboard), the menu and the intro, the study is solved by the pad's
// D-pad and A (the desk's dials, the key in its drawer, the key used on
// the tower door) and the pad takes the player up the tower, where the
// game saves itself. No line of the input moves or clicks the mouse.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace glint::test;

namespace {

const char* kPadPlay = R"(# The first pad line plugs the pad in; Guide does nothing.
70 pad guide
# The two splash screens and the loading screen's click to continue.
120 pad a
330 pad a
460 pad a
# The players' page: A focuses the first slot; down to Delete, left to New.
580 pad a
600 pad dpdown
610 pad dpdown
620 pad dpdown
630 pad dpdown
640 pad dpdown
650 pad dpleft
660 pad a
680 text Ada
700 key return
# Right twice to Done.
720 pad dpright
730 pad dpright
750 pad a
# The menu: New game focused, then pressed.
1000 pad a
1020 pad a
# The intro: the first A focuses it, the second skips it.
1150 pad a
1260 pad a
# The study: the door comes first; left to the letter, down to the desk.
1420 pad a
1440 pad dpleft
1460 pad dpdown
1480 pad a
# The desk's drawer: up to the middle dial, left to the first; three, one, four.
1580 pad dpup
1600 pad dpleft
1620 pad a
1640 pad a
1660 pad a
1680 pad dpright
1700 pad a
1720 pad dpright
1740 pad a
1760 pad a
1780 pad a
1800 pad a
# The dials are done with: down from the last to the panel, down to the key.
1880 pad dpdown
1890 pad dpdown
1900 pad a
# Y to the key in the panel, A takes it; right to the desk, up to the
# letter, right to the door, where A uses it.
2100 pad y
2110 pad a
2120 pad dpright
2130 pad dpup
2140 pad dpright
2150 pad a
# The open doorway where the door was: down to the hint button, up to it.
2300 pad dpdown
2320 pad dpup
2340 pad a
2600 quit
)";

TEST(DemoGamepad, PlaysTheFirstRoomUpTheTower) {
    TempDir home, out;
    writeFile(out / "pad.txt", kPadPlay);
    const std::filesystem::path demo = sourceDir() / "games" / "demo";
    CommandResult result = runCommand("cd " + shellQuote(out.str()) + " && XDG_DATA_HOME=" + shellQuote(home.str()) +
                                      " " + shellQuote(playerPath()) + " " + shellQuote(demo.string()) +
                                      " --headless --frames 2700 --input pad.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find("Gamepads: headless pad plugged in"), std::string::npos) << said;
    const std::string profile = findFile(home.path(), "Ada.profile");
    ASSERT_NE(profile, "") << result.err;
    const std::string saved = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(profile)).out;
    EXPECT_NE(saved.find("\"?room\":\"lamp_room\""), std::string::npos) << saved;
}

} // namespace
