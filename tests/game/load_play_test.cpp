// A load gives exactly the saved game: what scripts moved comes back where
// it was, whether its scene was shown before the load or only after it,
// and in the room, a close-up in the zoom slot or an item scene alike.
#include "inventory_game.h"

#include "support/image_compare.h"

using namespace glint;
using namespace glint::test;

namespace {

// The inventory game with a hall behind a door, a box in the room that
// opens a close-up, and a seal on the letter; the ball, the box's lid and
// the seal move when clicked, and the hall's weight plays its lift.
class LoadPlayTest : public InventoryGameTest {
protected:
    void SetUp() override {
        InventoryGameTest::SetUp();
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/inventory\r\n"
                                "data/_interface/hud\r\ndata/startup\r\ndata/startup/zz_box\r\ndata/hall\r\n"
                                "data/item_letter\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "coin": {"I": ["coin.png"], "D": [16, 16], "X": -100, "Y": -40, "Z": 5},
                 "note": {"I": ["note.png"], "D": [16, 16], "X": 100, "Y": -40, "Z": 5},
                 "box": {"I": ["chest.png"], "D": [30, 20], "X": -40, "Y": 40, "Z": 5},
                 "door": {"I": ["open.png"], "D": [30, 40], "X": -130, "Y": 60, "Z": 5}}})",
              "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n  }\n}\n"
              "action find_note hand $note ? {\n  do {\n    hide $note\n    pick_item ^item_letter\n"
              "    open +item_letter\n  }\n}\n"
              "action search hand $box ? {\n  do {\n    open +zz_box\n  }\n}\n"
              "action leave hand $door ? {\n  do {\n    goto +hall\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @find_coin\n  enable @find_note\n  enable @search\n"
              "  enable @leave\n}\n");
        scene("startup/zz_box",
              R"({"elements": {"inside": {"I": ["inside.png"], "D": [200, 150]},
                 "lid": {"I": ["lid.png"], "D": [40, 20], "Y": -40}}})",
              "action lift hand $lid ? {\n  do {\n    move $lid 100 60\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @lift\n}\n");
        scene("hall",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "ball": {"I": ["ball.png"], "D": [16, 16], "Z": 5},
                 "weight": {"I": ["ball.png"], "D": [12, 24], "X": 80, "Y": [[-100, 0], [-1, -60], [0, 0]], "Z": 5},
                 "door": {"I": ["door.png"], "D": [30, 40], "X": 130, "Y": 60, "Z": 5}}})",
              "action push hand $ball ? {\n  do {\n    move $ball 60 50\n  }\n}\n"
              "action lift hand $weight ? {\n  do {\n    animate $weight 1 0.01\n  }\n}\n"
              "action back hand $door ? {\n  do {\n    goto +startup\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @push\n  enable @lift\n  enable @back\n}\n");
        scene("item_letter",
              R"({"elements": {"page": {"I": ["page.png"], "D": [200, 160]},
                 "seal": {"I": ["seal.png"], "D": [16, 16], "Z": -1}}})",
              "action break_seal hand $seal ? {\n  do {\n    move $seal 80 70\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @break_seal\n}\n");
        image("data/startup/zz_box/inside.png", "rgb(90,60,40)");
        image("data/startup/zz_box/lid.png", "rgb(200,170,90)");
        image("data/hall/bg.png", "rgb(60,30,30)");
        image("data/hall/ball.png", "rgb(40,120,230)");
        image("data/hall/door.png", "rgb(90,90,90)");
        image("data/item_letter/seal.png", "rgb(200,30,30)");
    }
    std::string saved(const char* name) { return (out / name).string(); }
};

struct MovedCase {
    const char* name;
    // The first run moves the thing and saves at frame 400, the shot
    // "before" shows it; the second loads at frame 80 and shows it in
    // the shot "after".
    const char* played;
    int playedShot;
    const char* continued;
    int continuedShot;
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

class MovedThingsTest : public LoadPlayTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedThingsTest, ComeBackWhereTheyWere) {
    const MovedCase& c = GetParam();
    CommandResult first = play(410, std::string(c.played) + "400 save " + saved("moved.profile") + "\n",
                               {{c.playedShot, "before"}});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second = play(c.continuedShot + 10,
                                "80 load " + saved("moved.profile") + "\n" + c.continued,
                                {{c.continuedShot, "after"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("after")), shot("before"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MovedThingsTest,
    ::testing::Values(
        // The hall is shown only after the load: into the hall, push the
        // ball, back to the room, and after the load into the hall again.
        MovedCase{"RoomShownAfterTheLoad", "80 click 30 180\n250 click 160 120\n", 270, "250 click 30 180\n", 420},
        // The same for the pose the lift ends in.
        MovedCase{"PoseShownAfterTheLoad", "80 click 30 180\n250 click 240 120\n", 390, "250 click 30 180\n", 420},
        // The close-up stays open in the room's zoom slot.
        MovedCase{"ZoomSlot", "80 click 120 160\n200 click 160 80\n", 390, "", 390},
        // The letter stays open in the item slot.
        MovedCase{"ItemSlot", "90 click 260 80\n200 click 160 120\n", 390, "", 390}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
