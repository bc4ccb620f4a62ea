// glint prove on a small game: a key found in the room, taken from the
// panel and used on a chest, a portal to the hall and a bell there that
// ends the game. Broken variants of it are reported as stuck. A second
// game winds a clock in the room's zoom zone with a key from the hall.
#include "game/game_folder.h"
#include "game/touch_game.h"

#include <filesystem>

using namespace glint::test;

namespace {

class ProvePlayTest : public GameFolderTest {
protected:
    // The configuration, the HUD with its panel and the inventory with its
    // key; rooms lists the folders of the game's own scenes.
    void makeInterface(const std::string& rooms) {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
                    "BuildTexturesExt=png\r\ninventory_item_size=32\r\ninventory_slot_width=40\r\n"
                    "inventory_visible_items=4\r\n",
                    "data/_interface/loading\r\ndata/_interface/inventory\r\ndata/_interface/hud\r\n" + rooms);
        file("data/_interface/game.script", "init {\n  set #force_inventory 1\n}\n");
        scene("_interface/inventory", R"({"elements": {"item_key": {"I": ["key.png"], "D": [32, 32]}}})",
              "action take_key hand $item_key ? {\n  do {\n    take ^item_key\n  }\n}\n"
              "init {\n  set ^item_key.Total_count 1\n  set ^item_key.item_click_task @take_key\n}\n");
        scene("_interface/hud",
              R"({"elements": {"inventory_items": {"I": ["bar.png"], "D": [200, 44], "Y": 98, "Z": 10},
                 "inventory_left": {"I": ["bar.png"], "D": [12, 30], "X": -110, "Y": 98, "Z": 5},
                 "inventory_right": {"I": ["bar.png"], "D": [12, 30], "X": 110, "Y": 98, "Z": 5},
                 "painter": {"D": [1, 1], "Z": 1}}})",
              "action inventory_left hand $inventory_left ? {\n  do {\n  }\n}\n"
              "action inventory_right hand $inventory_right ? {\n  do {\n  }\n}\n"
              "fun draw_items %opacity {\n  render_inventory\n}\n"
              "init {\n  enable @inventory_left\n  enable @inventory_right\n  set $painter.Renderer &draw_items\n}\n");
        image("data/_interface/inventory/key.png", "rgb(230,120,40)");
        image("data/_interface/hud/bar.png", "rgb(30,40,90)");
    }
    // hallScript is the hall's script: by default a bell that quits.
    void makeGame(const std::string& hallScript) {
        makeInterface("data/startup\r\ndata/hall\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "key": {"I": ["key.png"], "D": [16, 16], "X": -100, "Y": -60, "Z": 5},
                 "chest": {"I": ["chest.png"], "D": [48, 32], "X": 60, "Y": 0, "Z": 5},
                 "portal_hall": {"I": ["door.png"], "D": [30, 60], "X": 130, "Y": -60, "Z": 5}}})",
              "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n    complete\n"
              "    enable @open_chest\n  }\n}\n"
              "task open_chest hand $chest ^item_key {\n  do {\n    use\n    complete\n    enable @portal_hall\n"
              "  }\n}\n"
              "action portal_hall hand $portal_hall ? {\n  do {\n    goto +hall\n  }\n}\n"
              "init {\n  enable @find_key\n}\n");
        scene("hall",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "bell": {"I": ["bell.png"], "D": [20, 20], "X": -40, "Y": -20, "Z": 5}}})",
              hallScript);
        image("data/startup/key.png", "rgb(230,120,40)");
        image("data/startup/bg.png", "rgb(30,70,40)");
        image("data/startup/chest.png", "rgb(100,60,30)");
        image("data/startup/door.png", "rgb(90,90,90)");
        image("data/hall/bg.png", "rgb(60,30,30)");
        image("data/hall/bell.png", "rgb(220,200,60)");
    }
    // The clock in the room opens its zoom zone, where the glass is opened
    // and the clock wound with the key found in the hall; winding it ends
    // the game. A button in the zone closes it again.
    void makeClockGame() {
        makeInterface("data/startup\r\ndata/startup/zz_clock\r\ndata/hall\r\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "clock": {"I": ["clock.png"], "D": [30, 50], "X": -60, "Y": -20, "Z": 5},
                 "portal_hall": {"I": ["door.png"], "D": [30, 60], "X": 130, "Y": -60, "Z": 5}}})",
              "action open_clock hand $clock ? {\n  do {\n    open +zz_clock\n  }\n}\n"
              "action portal_hall hand $portal_hall ? {\n  do {\n    goto +hall\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @open_clock\n  enable @portal_hall\n}\n");
        scene("startup/zz_clock",
              R"({"elements": {"panel": {"I": ["panel.png"], "D": [200, 150], "Z": 20},
                 "glass": {"I": ["glass.png"], "D": [40, 40], "X": -40, "Z": 5},
                 "face": {"I": ["face.png"], "D": [40, 40], "X": 40, "Z": 5},
                 "close_button": {"I": ["close.png"], "D": [16, 16], "X": 80, "Y": -55, "Z": 5}}})",
              "task open_glass hand $glass ? {\n  do {\n    hide $glass\n    complete\n  }\n}\n"
              "task wind use $face ^item_key {\n  do {\n    use\n    complete\n    quit\n  }\n}\n"
              "action put_back hand $close_button ? {\n  do {\n    close\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  set #zoom_element $startup:clock\n  set #Open_time 0.2\n"
              "  set #Close_time 0.2\n  enable @open_glass\n  enable @put_back\n}\n");
        scene("hall",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "key": {"I": ["key.png"], "D": [16, 16], "X": -40, "Y": -20, "Z": 5},
                 "portal_startup": {"I": ["door.png"], "D": [30, 60], "X": -130, "Y": -60, "Z": 5}}})",
              "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n    complete\n"
              "    enable @zz_clock:wind\n  }\n}\n"
              "action portal_startup hand $portal_startup ? {\n  do {\n    goto +startup\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @find_key\n  enable @portal_startup\n}\n");
        for (const char* room : {"startup", "hall"}) {
            image(std::string("data/") + room + "/bg.png", "rgb(30,70,40)");
            image(std::string("data/") + room + "/door.png", "rgb(90,90,90)");
        }
        image("data/startup/clock.png", "rgb(100,60,30)");
        image("data/hall/key.png", "rgb(230,120,40)");
        image("data/startup/zz_clock/panel.png", "rgb(200,190,160)");
        for (const char* part : {"glass", "face", "close"})
            image(std::string("data/startup/zz_clock/") + part + ".png", "rgb(60,60,80)");
    }
    // The key found in the room has a close-up with a bow to turn, which
    // ends the game. While the bow waits, the key sparkles in the panel
    // with the hover system of the "particles" scene.
    void makeCloseUpGame() {
        makeInterface("data/_interface/particles\r\ndata/startup\r\ndata/item_key\r\n");
        change("data/_interface/inventory/inventory.script", "take_key hand $item_key ? {\n  do {\n    take ^item_key",
               "look_key hand $item_key ? {\n  do {\n    open +item_key");
        change("data/_interface/inventory/inventory.script", "@take_key", "@look_key");
        scene("_interface/particles", R"({"elements": {"ps_inventory_hover": {}}})", "");
        file("data/_interface/particles/inventory_hover.particles",
             "I spark.png\r\nE 30\r\nC 2\r\nH 1\r\nS 24 18\r\nT 24 18\r\nV 10\r\nD 0 360\r\nL 0.6\r\nX 8\r\nO A\r\n");
        image("data/_interface/particles/spark.png", "rgb(255,255,160)");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "key": {"I": ["key.png"], "D": [16, 16], "X": -100, "Y": -60, "Z": 5}}})",
              "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n    complete\n  }\n}\n"
              "init {\n  set #Is_serializable 1\n  enable @find_key\n}\n");
        scene("item_key", R"({"elements": {"bow": {"I": ["bow.png"], "D": [60, 60], "Z": 5}}})",
              "def #Is_serializable 1\ntask turn hand $bow ? {\n  do {\n    complete\n    quit\n  }\n}\n"
              "init {\n  enable @turn\n}\n");
        image("data/startup/bg.png", "rgb(30,70,40)");
        image("data/startup/key.png", "rgb(230,120,40)");
        image("data/item_key/bow.png", "rgb(200,190,160)");
    }
    // Replaces from with to in the game file at path.
    void change(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = readFile(game / path);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        file(path, text);
    }
    // Both rooms are kept in saved games.
    void saveRooms() {
        for (const char* script : {"data/startup/startup.script", "data/hall/hall.script"}) {
            std::string text = readFile(game / script);
            text.replace(text.find("init {\n"), 7, "init {\n  set #Is_serializable 1\n");
            file(script, text);
        }
    }
    CommandResult prove(const std::string& options = "") {
        return runCommand(shellQuote(playerPath()) + " prove " + shellQuote(game.str()) + options);
    }
};

const char* kBell = "task ring hand $bell ? {\n  do {\n    quit\n  }\n}\ninit {\n  enable @ring\n}\n";

std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// A line of the engine's log, which a proof prints only when it fails or
// is asked to.
const char* kLogLine = "System: data path is ";

TEST_F(ProvePlayTest, FinishesTheGameStepByStep) {
    makeGame(kBell);
    CommandResult result = prove(" --shots " + shellQuote((out / "shots").string()));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
    EXPECT_EQ(result.err.find(kLogLine), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("step 1 in startup: find_key: click 60 60"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("step 2 in startup: open_chest: take item_key at "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("step 3 in startup: portal_hall: click 290 60"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("step 4 in hall: ring: click 120 100"), std::string::npos) << result.out;
    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE(std::filesystem::exists(out / "shots" / ("step-000" + std::to_string(step) + ".png"))) << step;
}

TEST_F(ProvePlayTest, PrintsTheLogWhenAskedTo) {
    makeGame(kBell);
    CommandResult result = prove(" --verbose");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
    EXPECT_NE(result.err.find(kLogLine), std::string::npos) << result.err;
}

// A found key that flies into the panel is taken once it has landed: the
// step after the find waits for the flight instead of clicking a slot
// that cannot give the key yet.
TEST_F(ProvePlayTest, WaitsForAFindToLandBeforeTakingIt) {
    makeGame(kBell);
    std::string room = readFile(game / "data/startup/startup.script");
    room.replace(room.find("pick_item ^item_key"), 19, "start_picking_anim $key");
    room.replace(room.find("init {\n"), 7, "init {\n  set $key.item ^item_key\n");
    file("data/startup/startup.script", room);
    CommandResult result = prove();
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
    EXPECT_NE(result.out.find("step 3 in startup: portal_hall: "), std::string::npos) << result.out;
}

// The last task starts what ends the game two seconds later: the quiet
// that follows is the game waiting, not the game stuck. These games are
// proven without --saves: up to the last step they are the game whose saves
// EverySaveOfTheGameComesBack proves, and after it the game ends before it
// is quiet enough for a save to be checked.
struct PendingCase {
    const char* name;
    const char* hall;
};

void PrintTo(const PendingCase& c, std::ostream* out) { *out << c.name; }

class ProvePendingTest : public ProvePlayTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(ProvePendingTest, WaitsForWhatTheGameHasPending) {
    makeGame(GetParam().hall);
    CommandResult result = prove();
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProvePendingTest,
    ::testing::Values(PendingCase{"SignalCountdown", "task ring hand $bell ? {\n  do {\n    complete\n"
                                                     "    signal !finale 2\n  }\n}\non !finale {\n  quit\n}\n"
                                                     "init {\n  enable @ring\n}\n"},
                      PendingCase{"DelayedCall", "fun finale {\n  quit\n}\ntask ring hand $bell ? {\n  do {\n"
                                                 "    complete\n    call_fx 2 &finale\n  }\n}\n"
                                                 "init {\n  enable @ring\n}\n"},
                      PendingCase{"AfterBlock", "task ring hand $bell ? {\n  do {\n    complete\n    after 2 {\n"
                                                "      quit\n    }\n  }\n}\ninit {\n  enable @ring\n}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StuckCase {
    const char* name;
    const char* hall;
    const char* options;
    const char* lastLine;
};

void PrintTo(const StuckCase& c, std::ostream* out) { *out << c.name; }

class ProveStuckTest : public ProvePlayTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(ProveStuckTest, ReportsWhereTheGameStops) {
    makeGame(GetParam().hall);
    CommandResult result = prove(GetParam().options);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), GetParam().lastLine) << result.out;
    EXPECT_NE(result.err.find(kLogLine), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProveStuckTest,
    ::testing::Values(
        // The bell waits for a blocker nothing ever enables.
        StuckCase{"UnreachableTask",
                  "task ring hand $bell ? {\n  do {\n    quit\n  }\n}\n"
                  "action never hand $bell ? {\n  do {\n  }\n}\n"
                  "init {\n  enable @ring\n  set @ring.blocker @never\n}\n",
                  "", "stuck after 3 steps in hall: no hint"},
        // The same, while a timer the hall re-arms for ever keeps
        // something pending: it does not hold the proof.
        StuckCase{"UnreachableTaskWithEndlessTimer",
                  "task ring hand $bell ? {\n  do {\n    quit\n  }\n}\n"
                  "action never hand $bell ? {\n  do {\n  }\n}\n"
                  "fun blink {\n  call_fx 0.5 &blink\n}\n"
                  "init {\n  enable @ring\n  set @ring.blocker @never\n  call &blink\n}\n",
                  "", "stuck after 3 steps in hall: no hint"},
        // A bell whose handler leaves everything as it was.
        StuckCase{"HintWithoutEffect",
                  "action ring hand $bell ? {\n  fun .on_hint {\n    set ##Show_hint 1\n  }\n  do {\n  }\n}\n"
                  "init {\n  enable @ring\n}\n",
                  "", "stuck after 4 steps in hall: the hint ring changes nothing"},
        StuckCase{"StepLimit", kBell, " --steps 2", "stuck after 2 steps in startup: no end within 2 steps"}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the glass is open the clock lacks the key from the hall: the hint
// in the zoom zone is the button that closes it, as a player would leave
// it, and from the room the way to the hall. Every save on the way,
// open zoom zone and all, comes back.
TEST_F(ProvePlayTest, LeavesAZoomZoneForWhatItLacks) {
    makeClockGame();
    CommandResult result = prove(" --saves");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 8 steps") << result.out;
    EXPECT_NE(result.out.find("step 3 in zz_clock: put_back: click "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("step 4 in startup: portal_hall: click "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("step 8 in zz_clock: wind: take item_key at "), std::string::npos) << result.out;
}

// The key sparkles in the panel from its find until its close-up is
// done. No saved game holds particles, and a fresh run draws them from
// other random numbers: the saves come back all the same. Once the key
// has opened its close-up it grows under the pointer, which the loaded
// game has had there for less time.
TEST_F(ProvePlayTest, ASparklingItemComesBack) {
    makeCloseUpGame();
    CommandResult result = prove(" --saves");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 3 steps") << result.out;
    EXPECT_NE(result.out.find("step 2 in startup: look_key: click "), std::string::npos) << result.out;
}

// The clock game broken: the change of one of its scripts.
struct ClockCase {
    const char* name;
    const char* script;
    const char* from;
    const char* to;
    const char* lastLine;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

class ProveClockStuckTest : public ProvePlayTest, public ::testing::WithParamInterface<ClockCase> {};

// The step limit is low, so that a proof that does not see the game stuck
// ends soon all the same.
TEST_P(ProveClockStuckTest, ReportsWhereTheGameStops) {
    makeClockGame();
    change(GetParam().script, GetParam().from, GetParam().to);
    CommandResult result = prove(" --steps 40");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), GetParam().lastLine) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProveClockStuckTest,
    ::testing::Values(
        // The button closes the zone from a function of its own, which
        // the hints do not look into.
        ClockCase{"ZoomZoneWithoutAWayOut", "data/startup/zz_clock/zz_clock.script",
                  "action put_back hand $close_button ? {\n  do {\n    close\n",
                  "fun leave {\n  close\n}\naction put_back hand $close_button ? {\n  do {\n    call &leave\n",
                  "stuck after 2 steps in zz_clock: the hints do not lead out of this zoom zone"},
        // The clock rates itself so high that it is hinted however little
        // there is left to do in its zone: the hints take turns opening
        // and closing it.
        ClockCase{"HintsTakingTurns", "data/startup/startup.script", "action open_clock hand $clock ? {\n",
                  "action open_clock hand $clock ? {\n  fun .on_hint {\n    set ##Show_hint 2\n  }\n",
                  "stuck after 4 steps in zz_clock: the hints go round in a cycle with no progress: put_back, "
                  "open_clock"}),
    [](const auto& info) { return std::string(info.param.name); });

// A room kept in saved games by its .sxcfg alone: a continued game reads
// the save before the room has opened and taken the .sxcfg's variables.
TEST_F(ProvePlayTest, ARoomSavedByItsSceneConfigurationComesBack) {
    makeGame(kBell);
    for (const char* room : {"startup", "hall"})
        file(std::string("data/") + room + "/_" + room + ".sxcfg", "#Is_serializable=1\r\n");
    CommandResult result = prove(" --saves");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
}

struct LostCase {
    const char* name;
    const char* found; // what the key's find does besides
    const char* more;  // more of the room's script
    const char* lastLine;
    std::vector<const char*> besideShots;
    const char* global = ""; // more of the global scene's script
};

// With --saves every step's game is saved, loaded into a fresh run and
// compared; the small game, whose room and hall are saved with it, comes
// back each time, also while timed work of the room waits to run: the
// save is made before it runs, and the loaded game runs it too.
class ProveKeptTest : public ProvePlayTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(ProveKeptTest, EverySaveOfTheGameComesBack) {
    makeGame(kBell);
    saveRooms();
    std::string room = readFile(game / "data/startup/startup.script");
    room.replace(room.find("    complete\n    enable @open_chest"), 0, GetParam().found);
    file("data/startup/startup.script", room + GetParam().more);
    CommandResult result = prove(" --saves");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 4 steps") << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProveKeptTest,
    ::testing::Values(LostCase{"AsItIs", "", "", "", {}},
                      // The chest dims two seconds after the key is found.
                      LostCase{"AfterBlock", "    after 2 {\n      blend $chest 0.4\n    }\n", "", "", {}},
                      // A light the room blinks for ever, from its start.
                      LostCase{"EndlessTimer", "", "fun blink {\n  call_fx 0.5 &blink\n}\ninit {\n  call &blink\n}\n",
                               "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class ProveSavesTest : public ProvePlayTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(ProveSavesTest, ReportsWhatDoesNotComeBack) {
    makeGame(kBell);
    saveRooms();
    std::string room = readFile(game / "data/startup/startup.script");
    room.replace(room.find("    complete\n    enable @open_chest"), 0, GetParam().found);
    file("data/startup/startup.script", room + GetParam().more);
    file("data/_interface/game.script", readFile(game / "data/_interface/game.script") + GetParam().global);
    CommandResult result = prove(" --saves --shots " + shellQuote((out / "shots").string()));
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out).substr(0, std::string(GetParam().lastLine).size()), GetParam().lastLine)
        << result.out;
    for (const char* name : GetParam().besideShots)
        EXPECT_TRUE(std::filesystem::exists(out / "shots" / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProveSavesTest,
    ::testing::Values(
        // A copy made at run time is no part of a saved game.
        LostCase{"ElementMadeAtRunTime", "    new #copy $chest\n    move #copy 40 200\n", "",
                 "stuck after 1 steps in startup: the save does not come back: the saves differ in "
                 "game_state.scenes[startup].elements[ELEMENT]",
                 {"step-0001-saved.profile", "step-0001-loaded.profile"}},
        // The chest dims while a variable that is never saved says so.
        LostCase{"StateInAnUnsavedVariable", "    set #Dim 1\n",
                 "always {\n  if #Dim {\n    blend $chest 0.4\n  }\n  else {\n    blend $chest 1\n  }\n}\n",
                 "stuck after 1 steps in startup: the save does not come back: the picture differs in 48x32 at 196,104",
                 {"step-0001-saved.png", "step-0001-loaded.png", "step-0001-difference.png"}},
        // The chest dims two seconds after the find, by a block of the
        // global scene, which saved games leave out: the save is made
        // before it has run.
        LostCase{"AfterBlockOfAnUnsavedScene", "    call &&dim_later\n", "",
                 "stuck after 1 steps in startup: the save does not come back: the picture differs in 48x32 at 196,104",
                 {"step-0001-saved.png", "step-0001-loaded.png"},
                 "fun dim_later {\n  after 2 {\n    blend $startup:chest 0.4\n  }\n}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The room is not saved: a continued game finds the key where it was and
// the chest locked again. The proof names the room, whether or not the
// find shows in the picture.
struct UnsavedCase {
    const char* name;
    const char* found; // what the key's find does besides
    const char* lastLine;
};

void PrintTo(const UnsavedCase& c, std::ostream* out) { *out << c.name; }

class ProveUnsavedTest : public ProvePlayTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(ProveUnsavedTest, NamesTheSceneNoSaveHolds) {
    makeGame(kBell);
    std::string room = readFile(game / "data/startup/startup.script");
    room.replace(room.find("    hide $key\n"), 14, GetParam().found);
    file("data/startup/startup.script", room);
    CommandResult result = prove(" --saves");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    // An expected line that ends in a line break is the whole line.
    const std::string last = lastLine(result.out) + "\n";
    EXPECT_EQ(last.substr(0, std::string(GetParam().lastLine).size()), GetParam().lastLine) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Games, ProveUnsavedTest,
    ::testing::Values(UnsavedCase{"FindThatShows", "    hide $key\n",
                                  "stuck after 1 steps in startup: the save does not come back: scene startup is not "
                                  "saved (it sets no Is_serializable); the picture differs in "},
                      UnsavedCase{"FindThatDoesNotShow", "",
                                  "stuck after 1 steps in startup: the save does not come back: scene startup is not "
                                  "saved (it sets no Is_serializable)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An update proven against the saves of the released game: the update no
// longer keeps the room in saved games, so a save made after the chest was
// opened comes back with the chest shut.
TEST_F(ProvePlayTest, AnUpdateThatLosesWhatASaveSolvedIsStuck) {
    makeGame(kBell);
    saveRooms();
    TempDir released;
    std::filesystem::copy(game.path(), released.path(), std::filesystem::copy_options::recursive);
    change("data/startup/startup.script", "init {\n  set #Is_serializable 1\n", "init {\n");
    CommandResult result = prove(" --saves-from " + shellQuote(released.str()) + " --every 2");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "stuck after 2 steps of " + released.str() + ": the save continued in " +
                                        game.str() +
                                        " loses task startup @open_chest: solved in the save, disabled after the load")
        << result.out << result.err;
}

TEST_F(ProvePlayTest, RejectsAnUnusableCommandLine) {
    CommandResult result = runCommand(shellQuote(playerPath()) + " prove");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(
                  "usage: glint prove GAME_DIR [--input FILE] [--steps N] [--shots DIR] [--saves] [--keys] [--verbose]"),
              std::string::npos);
}

// A touch build is proven as a finger plays it: the stone its task takes
// on a press and the key of the panel are each dragged onto their target
// in one gesture. Proven without --saves: the game puts its items in the
// panel in the room's init, which a fresh run plays again, and a loaded
// game keeps them there beside those the save lists (the used key comes
// back), a fault of loading that a mouse build of it shows as well.
using ProveTouchTest = TouchGameTest;

TEST_F(ProveTouchTest, DragsWhatAPressTakesOntoItsTarget) {
    makeGame(1);
    CommandResult result = runCommand(shellQuote(playerPath()) + " prove " + shellQuote(game.str()));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(lastLine(result.out), "finished in 3 steps") << result.out;
    EXPECT_NE(result.out.find("step 1 in startup: place_stone: drag stone from 130 60 onto 260 140"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("step 2 in startup: open_door: drag item_key from 100 218 onto 60 140"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("step 3 in startup: leave: click 60 140"), std::string::npos) << result.out;
}

} // namespace
