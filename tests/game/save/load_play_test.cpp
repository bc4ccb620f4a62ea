// A load gives exactly the saved game, and a new game exactly the start of
// the game, whatever ran before in the same run: what scripts moved comes
// back where it was, whether its scene was shown before the load or only
// after it (in a room, a close-up in the zoom slot or an item scene
// alike), and nothing played after the save, or by another player, stays.
#include "game/inventory_game.h"

#include "support/image_compare.h"

#include <cstdlib>

using namespace glint;
using namespace glint::test;

namespace {

// The inventory game with a hall behind a door, a box in the room that
// opens a close-up, and a seal on the letter; the ball, the box's lid and
// the seal move when clicked, the hall's weight plays its lift, its lamp
// is moved when the hall first opens, and the box's ribbon goes with the
// coin.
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
                 "box": {"I": ["chest.png"], "D": [30, 20], "X": -40, "Y": 40, "Z": 5,
                         "C": {"ribbon": {"I": ["note.png"], "D": [30, 4], "Z": -1}}},
                 "door": {"I": ["open.png"], "D": [30, 40], "X": -130, "Y": 60, "Z": 5}}})",
              "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n"
              "    hide $ribbon\n  }\n}\n"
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
                 "lamp": {"I": ["door.png"], "D": [10, 10], "X": -60, "Y": -60, "Z": 5},
                 "weight": {"I": ["ball.png"], "D": [12, 24], "X": 80, "Y": [[-100, 0], [-1, -60], [0, 0]], "Z": 5},
                 "door": {"I": ["door.png"], "D": [30, 40], "X": 130, "Y": 60, "Z": 5}}})",
              "action push hand $ball ? {\n  do {\n    move $ball 60 50\n  }\n}\n"
              "action lift hand $weight ? {\n  do {\n    animate $weight 1 0.01\n  }\n}\n"
              "action back hand $door ? {\n  do {\n    goto +startup\n  }\n}\n"
              "on !opened {\n  if #lit = 0 {\n    move $lamp 250 60\n    set #lit 1\n  }\n}\n"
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

// A save made right after a load, before the room is shown again, is the
// loaded file itself, down to the box's ribbon, a child the find hid.
TEST_F(LoadPlayTest, ASaveRightAfterALoadIsTheLoadedFile) {
    CommandResult first = play(160, "80 click 60 80\n150 save " + saved("found.profile") + "\n", {});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second = play(90, "80 load " + saved("found.profile") + "\n80 save " + saved("again.profile") + "\n",
                                {});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string before = readFile(saved("found.profile")), after = readFile(saved("again.profile"));
    ASSERT_GT(before.size(), 16u);
    EXPECT_EQ(after.substr(16), before.substr(16));
}

// A game that hands the player the key as it starts, in the room's init,
// and spends it when the note is clicked: loaded in a fresh run, whose init
// handed the key over again, the panel is the saved one, without the key.
TEST_F(LoadPlayTest, AnItemSpentAfterTheInitGaveItStaysSpent) {
    std::string room = readFile((game / "data/startup/startup.script").string());
    room.replace(room.find("init {\n"), 7,
                 "action spend hand $note ? {\n  do {\n    use ^item_key\n  }\n}\n"
                 "init {\n  pick_item ^item_key\n  enable @spend\n");
    room.replace(room.find("  enable @find_note\n"), 20, "");
    file("data/startup/startup.script", room);
    CommandResult first = play(410, "80 click 260 80\n400 save " + saved("spent.profile") + "\n", {{400, "spent"}});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second = play(
        410, "80 load " + saved("spent.profile") + "\n80 save " + saved("again.profile") + "\n", {{400, "loaded"}});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string before = readFile(saved("spent.profile")), after = readFile(saved("again.profile"));
    ASSERT_GT(before.size(), 16u);
    EXPECT_EQ(after.substr(16), before.substr(16));
    expectPngMatches(readFile(shot("loaded")), shot("spent"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MovedThingsTest,
    ::testing::Values(
        // The hall, whose lamp moved as it first opened, is shown again
        // only after the load.
        MovedCase{"MovedAsTheRoomOpened", "80 click 30 180\n", 390, "250 click 30 180\n", 420},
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

// The inventory game with a hidden-object screen behind the room's door,
// whose screen leaves the inventory to the room (it shows the panel but
// does not force it), and a letter whose close-up, kept in saved games,
// opens from the panel.
class ContinuedInsideTest : public InventoryGameTest {
protected:
    void SetUp() override {
        InventoryGameTest::SetUp();
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/inventory\r\n"
                                "data/_interface/hud\r\ndata/startup\r\ndata/startup/ho\r\ndata/item_letter\r\n");
        std::string inventory = readFile((game / "data/_interface/inventory/inventory.script").string());
        inventory.replace(inventory.find("init {\n"), 7,
                          "action read_letter hand $item_letter ? {\n  do {\n    open +item_letter\n  }\n}\n"
                          "init {\n  set ^item_letter.item_click_task @read_letter\n");
        file("data/_interface/inventory/inventory.script", inventory);
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "coin": {"I": ["coin.png"], "D": [16, 16], "X": -100, "Y": -40, "Z": 5},
                 "key": {"I": ["key.png"], "D": [16, 16], "Y": -60, "Z": 5},
                 "note": {"I": ["note.png"], "D": [16, 16], "X": 100, "Y": -40, "Z": 5},
                 "door": {"I": ["door.png"], "D": [30, 40], "X": -130, "Y": 60, "Z": 5}}})",
              "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n  }\n}\n"
              "action find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n  }\n}\n"
              "action find_note hand $note ? {\n  do {\n    hide $note\n    pick_item ^item_letter\n  }\n}\n"
              "action search hand $door ? {\n  do {\n    goto +startup_ho\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @find_coin\n  enable @find_key\n  enable @find_note\n"
              "  enable @search\n}\n");
        file("data/startup/ho/_ho.scene", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "cup": {"I": ["cup.png"], "D": [20, 20], "Z": 5}}})");
        file("data/startup/ho/startup_ho.script",
             "action find_cup hand $cup ? {\n  do {\n    hide $cup\n  }\n}\n"
             "init {\n  set #Is_serializable 1\n  enable @find_cup\n}\n");
        file("data/item_letter/item_letter.script", "init {\n  set #Is_serializable 1\n}\n");
        image("data/startup/door.png", "rgb(90,90,90)");
        image("data/startup/ho/bg.png", "rgb(50,40,70)");
        image("data/startup/ho/cup.png", "rgb(220,220,255)");
    }
    std::string saved(const char* name) { return (out / name).string(); }
};

// Saved inside the screen with the coins and the key carried, and continued
// there in a fresh run: the panel shows them, as it did, and no arrows.
TEST_F(ContinuedInsideTest, AHiddenObjectScreenShowsThePanelItHad) {
    CommandResult first = play(410, "80 click 60 80\n90 click 160 60\n200 click 30 180\n400 save " +
                                        saved("inside.profile") + "\n",
                               {{400, "saved"}});
    ASSERT_EQ(first.status, 0) << first.err;
    // Into the screen first: a load goes on in the scene the player is in.
    CommandResult second = play(510, "80 click 30 180\n300 load " + saved("inside.profile") + "\n",
                                {{500, "continued"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("continued")), shot("saved"), 0);
}

// The letter's close-up, opened from the panel and saved while open, comes
// back with its own clock where it was: a save right after the load is
// the loaded file.
TEST_F(ContinuedInsideTest, ACloseUpOpenedFromThePanelKeepsItsClock) {
    CommandResult first = play(410, "90 click 260 80\n200 click 100 218\n400 save " + saved("open.profile") + "\n",
                               {{400, "open"}});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second =
        play(90, "80 load " + saved("open.profile") + "\n80 save " + saved("again.profile") + "\n", {});
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string before = readFile(saved("open.profile")), after = readFile(saved("again.profile"));
    ASSERT_GT(before.size(), 16u);
    EXPECT_EQ(after.substr(16), before.substr(16));
    CommandResult dump = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(saved("open.profile")));
    EXPECT_NE(dump.out.find("\"item_slots\":[\"item_letter\""), std::string::npos) << dump.out;
}

// A menu with a new game, a way back into the saved game and a second
// player, before the inventory game's room (the coin's find saves) and a
// hidden-object screen behind the room's door.
class FreshStartTest : public InventoryGameTest {
protected:
    void SetUp() override {
        InventoryGameTest::SetUp();
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/inventory\r\n"
                                "data/_interface/hud\r\ndata/startup\r\ndata/room\r\ndata/room/ho\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "new": {"I": ["chest.png"], "D": [40, 30], "X": -60, "Z": 5},
                 "continue": {"I": ["open.png"], "D": [40, 30], "X": 60, "Z": 5},
                 "player": {"I": ["note.png"], "D": [40, 20], "Y": 80, "Z": 5}}})",
              "action start hand $new ? {\n  do {\n    reset_profile\n    goto +room\n  }\n}\n"
              "action resume hand $continue ? {\n  do {\n    load_profile_state\n    goto +room\n  }\n}\n"
              "action second hand $player ? {\n  do {\n    set ##Profile_names[2] \"Bob\"\n"
              "    set ##Profile_index 2\n  }\n}\n"
              "init {\n  set #No_hud 1\n  set ##Profile_names[1] \"Ada\"\n  set ##Profile_index 1\n"
              "  enable @start\n  enable @resume\n  enable @second\n}\n");
        scene("room",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "coin": {"I": ["coin.png"], "D": [16, 16], "X": -100, "Y": -40, "Z": 5},
                 "key": {"I": ["key.png"], "D": [16, 16], "Y": -60, "Z": 5},
                 "menu": {"I": ["note.png"], "D": [24, 16], "X": -140, "Y": -100, "Z": 5},
                 "door": {"I": ["door.png"], "D": [30, 40], "X": -130, "Y": 60, "Z": 5}}})",
              "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n"
              "    save_new_profile\n  }\n}\n"
              "action find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n  }\n}\n"
              "action to_menu hand $menu ? {\n  do {\n    goto +startup\n  }\n}\n"
              "action search hand $door ? {\n  do {\n    goto +room_ho\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @find_coin\n  enable @find_key\n  enable @to_menu\n"
              "  enable @search\n}\n");
        // A hidden-object screen's script is named after the whole scene.
        file("data/room/ho/_ho.scene", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "cup": {"I": ["cup.png"], "D": [20, 20], "Z": 5}}})");
        file("data/room/ho/room_ho.script", "action find_cup hand $cup ? {\n  do {\n    hide $cup\n  }\n}\n"
                                            "init {\n  set #Is_serializable 1\n  set #inventory_forced 1\n"
                                            "  enable @find_cup\n}\n");
        for (const char* picture : {"data/startup/bg.png", "data/room/bg.png"})
            image(picture, "rgb(30,70,40)");
        image("data/room/coin.png", "rgb(240,200,40)");
        image("data/room/key.png", "rgb(230,120,40)");
        image("data/room/note.png", "rgb(240,240,230)");
        image("data/room/door.png", "rgb(90,90,90)");
        image("data/room/ho/bg.png", "rgb(50,40,70)");
        image("data/room/ho/cup.png", "rgb(220,220,255)");
        // The players' files of this test alone.
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1); }
    std::string saved(const char* name) { return (out / name).string(); }

    TempDir home;
};

// The menu shows at frame 80, the room 110 frames after a click that goes
// there; "room" is the room just entered in a new game.
constexpr const char* kNewGame = "80 click 100 120\n";
constexpr const char* kFindBoth = "230 click 60 80\n300 click 160 60\n";

TEST_F(FreshStartTest, ContinuingFromTheMenuGivesTheSavedGame) {
    CommandResult run = play(720,
                             std::string(kNewGame) + kFindBoth + // the coin's find saves, the key's does not
                                 "360 click 20 20\n"             // back to the menu
                                 "500 click 220 120\n",          // continue
                             {{290, "saved"}, {700, "continued"}});
    ASSERT_EQ(run.status, 0) << run.err;
    expectPngMatches(readFile(shot("continued")), shot("saved"), 0);
}

TEST_F(FreshStartTest, ASecondPlayersNewGameStartsAfresh) {
    CommandResult run = play(720,
                             std::string(kNewGame) + kFindBoth +
                                 "360 click 20 20\n"   // back to the menu
                                 "480 click 160 200\n" // the second player
                                 "500 click 100 120\n", // a new game
                             {{220, "room"}, {700, "again"}});
    ASSERT_EQ(run.status, 0) << run.err;
    expectPngMatches(readFile(shot("again")), shot("room"), 0);
}

// Loaded inside the hidden-object screen, the game is the saved one (saved
// again at once, it gives the same bytes), shown where the player is.
TEST_F(FreshStartTest, ALoadInsideAnotherSceneGivesTheSavedGame) {
    CommandResult run = play(660,
                             std::string(kNewGame) + "230 click 60 80\n260 save " + saved("room.profile") +
                                 "\n300 click 160 60\n"  // the key, after the save
                                 "340 click 30 180\n"    // into the hidden-object screen
                                 "480 click 160 120\n"   // the cup
                                 "520 load " + saved("room.profile") + "\n520 save " + saved("loaded.profile") + "\n",
                             {{650, "loaded"}});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string before = readFile(saved("room.profile")), after = readFile(saved("loaded.profile"));
    ASSERT_GT(before.size(), 16u);
    EXPECT_EQ(after.substr(16), before.substr(16));

    // The screen as entered after finding only the coin.
    CommandResult expected = play(660, std::string(kNewGame) + "230 click 60 80\n340 click 30 180\n", {{650, "entered"}});
    ASSERT_EQ(expected.status, 0) << expected.err;
    expectPngMatches(readFile(shot("loaded")), shot("entered"), 0);
}

} // namespace
