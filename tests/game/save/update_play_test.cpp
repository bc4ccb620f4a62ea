// A saved game continued after an update of the game, through the whole
// player: version 1 is played and saved to the player's profile; the test
// then changes the game into version 2, which loads the profile as a
// continuing player's game does and writes what it finds to a log. What
// the player did comes back wherever version 2 still has it, whatever
// version 2 moved or renamed; what it lacks is logged once and counted;
// and a file written before saves recorded the game's revision loads as
// it always did.
#include "game/inventory_game.h"

#include <functional>

using namespace glint::test;

namespace fs = std::filesystem;

namespace {

// The inventory game with a square and a lamp the player tidies away, a
// key to find (a task) and coins (an action), a rope that rings the bell
// of the hall, and a button that saves.
class UpdatePlayTest : public InventoryGameTest {
public:
    using GameFolderTest::file;

    void SetUp() override {
        InventoryGameTest::SetUp();
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/inventory\r\n"
                                "data/_interface/hud\r\ndata/startup\r\ndata/hall\r\ndata/item_letter\r\n");
        file("data/_interface/game.script", "init {\n  set #force_inventory 1\n}\n"
                                            "on !init {\n  set #Profile_names[1] Anna\n  set #Profile_index 1\n}\n");
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "coin": {"I": ["coin.png"], "D": [16, 16], "X": -100, "Y": -40, "Z": 5},
                 "key": {"I": ["key.png"], "D": [16, 16], "Y": -60, "Z": 5},
                 "square": {"I": ["note.png"], "D": [16, 16], "X": 100, "Y": -40, "Z": 5},
                 "lamp": {"I": ["open.png"], "D": [16, 16], "X": -100, "Y": 40, "Z": 5},
                 "rope": {"I": ["chest.png"], "D": [16, 16], "Y": 40, "Z": 5},
                 "saver": {"I": ["chest.png"], "D": [16, 16], "X": 130, "Y": -100, "Z": 5}}})",
              "def #Is_serializable 1\n"
              "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n    set #got_key 1\n"
              "    complete\n  }\n}\n"
              "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n  }\n}\n"
              "action tidy hand $square ? {\n  do {\n    hide $square\n    stop $lamp\n  }\n}\n"
              "action pull hand $rope ? {\n  do {\n    complete @hall:ring\n    hide $hall:bell\n  }\n}\n"
              "action keep hand $saver ? {\n  do {\n    save_new_profile\n  }\n}\n"
              "init {\n  enable @find_key\n  enable @find_coin\n  enable @tidy\n  enable @pull\n  enable @keep\n}\n");
        scene("hall",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "bell": {"I": ["bell.png"], "D": [20, 20], "X": -40, "Y": -20, "Z": 5}}})",
              "def #Is_serializable 1\ntask ring hand $bell ? {\n  do {\n    hide $bell\n    complete\n  }\n}\n"
              "init {\n  enable @ring\n}\n");
        image("data/hall/bg.png", "rgb(60,30,30)");
        image("data/hall/bell.png", "rgb(220,200,60)");
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1); }

    // Replaces from with to in the game file at path.
    void change(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = readFile(game / path);
        ASSERT_NE(text.find(from), std::string::npos) << from << " in " << path;
        text.replace(text.find(from), from.size(), to);
        file(path, text);
    }
    void changeAll(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = readFile(game / path);
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        file(path, text);
    }
    void revision(int number) {
        file("data/game.cfg", readFile(game / "data/game.cfg") + "BuildGameRevision=" + std::to_string(number) + "\r\n");
    }
    // The hall becomes the lobby, the key the brass key (its element, task
    // and item alike).
    void renameThings() {
        fs::rename(game / "data/hall", game / "data/lobby");
        fs::rename(game / "data/lobby/_hall.scene", game / "data/lobby/_lobby.scene");
        fs::rename(game / "data/lobby/hall.script", game / "data/lobby/lobby.script");
        change("data/scenes.cfg", "data/hall", "data/lobby");
        changeAll("data/startup/startup.script", "hall:", "lobby:");
        change("data/startup/_startup.scene", "\"key\"", "\"brass\"");
        changeAll("data/startup/startup.script", "find_key hand $key", "find_brass hand $brass");
        change("data/startup/startup.script", "hide $key", "hide $brass");
        change("data/startup/startup.script", "@find_key", "@find_brass");
        renameKeyItem();
    }
    void renameKeyItem() {
        change("data/_interface/inventory/_inventory.scene", "\"item_key\"", "\"item_brass\"");
        changeAll("data/_interface/inventory/inventory.script", "item_key", "item_brass");
        change("data/startup/startup.script", "^item_key", "^item_brass");
    }

    // The player's folder, where the profile and the game's log lie.
    fs::path userFolder() const { return home / "Quorvian" / "Title - Game - CE"; }
    // The second run: the profile loaded as the game starts; its
    // on_upgrade logs the revision of the save (and mends what it is
    // given), its "load" handler the load's results and then report.
    CommandResult continueIn(const std::string& report, const std::string& mend) {
        file("data/_interface/game.script",
             "init {\n  set #force_inventory 1\n}\n"
             "fun on_upgrade %revision {\n  flog \"result.txt\" upgrade %revision\n" + mend + "}\n"
             "on !init {\n  set #Profile_names[1] Anna\n  set #Profile_index 1\n  load_profile_state\n}\n"
             "on !load {\n  flog \"result.txt\" #LoadResult #LoadMissingNames " + report + "\n}\n");
        return play(160, "", {});
    }
    std::string logged(const char* name) const {
        return fs::exists(userFolder() / name) ? readFile(userFolder() / name) : std::string();
    }

    TempDir home;
};

// Version 1's moves: frames of clicks on the square (hides it and stops
// the lamp), the key, the coins and the rope.
const char* kTidy = "80 click 260 80\n";
const char* kKey = "90 click 160 60\n";
const char* kCoins = "100 click 60 80\n";
const char* kRope = "110 click 160 160\n";

// The report of most cases: the square, the lamp, the key and coins, the
// key's task, the hall's task and bell.
const char* kEverything = "$startup:square.is_visible $startup:lamp.is_active ^item_key.count ^item_coin.count "
                          "@startup:find_key.state @hall:ring.state $hall:bell.is_visible";

void moveTheStart(UpdatePlayTest& t) {
    t.revision(1);
    t.change("data/startup/startup.script", "init {\n", "init {\n  hide $square\n  stop $lamp\n");
}

struct UpdateCase {
    const char* name;
    std::string played;                         // version 1's input before the save
    std::function<void(UpdatePlayTest&)> update; // makes version 2
    const char* report;
    const char* expected; // result.txt
    std::vector<const char*> missing = {};       // logged once each
    const char* mend = "";                       // more of on_upgrade
    bool fromFixture = false; // the profile is the file written before revisions were kept
};

void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }

class UpdatedGame : public UpdatePlayTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdatedGame, ContinuesWhatVersionOneSaved) {
    const UpdateCase& c = GetParam();
    if (c.fromFixture) {
        fs::create_directories(userFolder());
        fs::copy_file(sourceDir() / "tests/game/save/unrevised.profile", userFolder() / "Anna.profile");
    } else {
        CommandResult first = play(300, c.played + "150 click 290 20\n250 quit\n", {});
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_TRUE(fs::exists(userFolder() / "Anna.profile"));
    }
    c.update(*this);
    CommandResult second = continueIn(c.report, c.mend);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(logged("result.txt"), c.expected);
    const std::string log = logged("glint.log");
    for (const char* thing : c.missing) {
        const std::string line = std::string("System: the saved game names ") + thing +
                                 ", which this version does not have";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line;
    }
    if (c.missing.empty()) {
        EXPECT_EQ(log.find("System: the saved game names"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, UpdatedGame,
    ::testing::Values(
        // Version 2 starts with the square hidden and the lamp stopped: what
        // the player hid and stopped stays so (it used to come back).
        UpdateCase{"StartOfVisibilityAndActivityMoved", kTidy, moveTheStart,
                   "$startup:square.is_visible $startup:lamp.is_active", "upgrade 0\n0 0 0 0\n"},
        // The key (element and task), the hall and the coins are gone: each
        // is logged once and counted, and the rest of the save is applied.
        UpdateCase{"ElementSceneAndItemRemoved", std::string(kTidy) + kKey + kCoins + kRope,
                   [](UpdatePlayTest& t) {
                       t.revision(1);
                       t.change("data/scenes.cfg", "data/hall\r\n", "");
                       t.change("data/startup/_startup.scene",
                                R"("key": {"I": ["key.png"], "D": [16, 16], "Y": -60, "Z": 5},)", "");
                       t.change("data/startup/startup.script",
                                "task find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n"
                                "    set #got_key 1\n    complete\n  }\n}\n",
                                "");
                       t.change("data/startup/startup.script", "  enable @find_key\n", "");
                       t.change("data/startup/startup.script", "    complete @hall:ring\n    hide $hall:bell\n", "");
                       t.change("data/startup/startup.script", "    pick_item ^item_coin 3\n", "");
                       t.change("data/_interface/inventory/_inventory.scene",
                                R"("item_coin": {"I": ["coin.png"], "D": [32, 32]},)", "");
                       t.change("data/_interface/inventory/inventory.script", "set ^item_coin.Total_count 3\n  ", "");
                       t.change("data/_interface/inventory/_inventory.sxcfg", "item_coin=1\r\n", "");
                   },
                   "$startup:square.is_visible ^item_key.count", "upgrade 0\n0 4 0 1\n",
                   {"scene hall", "element startup $key", "task startup @find_key", "item ^item_coin"}},
        // The hall is the lobby now, the key the brass key: renames.cfg
        // leads the save to them.
        UpdateCase{"RenamedWithTheTable", std::string(kKey) + kRope,
                   [](UpdatePlayTest& t) {
                       t.revision(1);
                       t.renameThings();
                       t.file("data/renames.cfg", "; what version 2 renamed\r\nrevision 1\r\nscene hall = lobby\r\n"
                                                  "element startup $key = $brass\r\n"
                                                  "task startup @find_key = @find_brass\r\n"
                                                  "item ^item_key = ^item_brass\r\n");
                   },
                   "@lobby:ring.state $lobby:bell.is_visible ^item_brass.count @startup:find_brass.state "
                   "$startup:brass.is_visible",
                   "upgrade 0\n0 0 Completed 0 1 Completed 0\n"},
        // Without it the save's progress there is lost, and said so.
        UpdateCase{"RenamedWithoutTheTable", std::string(kKey) + kRope,
                   [](UpdatePlayTest& t) {
                       t.revision(1);
                       t.renameThings();
                   },
                   "@lobby:ring.state $lobby:bell.is_visible ^item_brass.count @startup:find_brass.state "
                   "$startup:brass.is_visible",
                   "upgrade 0\n0 4 Enabled 1 0 Enabled 1\n",
                   {"scene hall", "element startup $key", "task startup @find_key", "item ^item_key"}},
        // A task the hall did not have: the solved hall stays solved, the
        // new task waits for the player.
        UpdateCase{"TaskAddedToASolvedRoom", kRope,
                   [](UpdatePlayTest& t) {
                       t.revision(1);
                       t.change("data/hall/_hall.scene", R"("bell": )",
                                R"("plate": {"I": ["bell.png"], "D": [20, 20], "X": 40, "Z": 5}, "bell": )");
                       t.change("data/hall/hall.script", "init {\n",
                                "task polish hand $plate ? {\n  do {\n    complete\n  }\n}\n"
                                "init {\n  enable @polish\n");
                   },
                   "@hall:ring.state $hall:bell.is_visible @hall:polish.state", "upgrade 0\n0 0 Completed 0 Enabled\n"},
        // The key item is renamed without a table: on_upgrade gives the
        // brass key to a player whose save found the key.
        UpdateCase{"UpgradeMendsACount", kKey,
                   [](UpdatePlayTest& t) {
                       t.revision(1);
                       t.renameKeyItem();
                   },
                   "^item_brass.count", "upgrade 0\n0 1 1\n", {"item ^item_key"},
                   "  if %revision < 1 {\n    if #startup:got_key = 1 {\n      pick_item ^item_brass\n    }\n  }\n"},
        // A profile written before saves kept the game's revision (all four
        // moves) loads into the same game as it always did: no upgrade, and
        // everything back.
        UpdateCase{"UnrevisedFileLoadsAsBefore", "", [](UpdatePlayTest&) {}, kEverything,
                   "0 0 0 0 1 3 Completed Completed 0\n", {}, "", true},
        // Into version 2 it keeps the meaning it had: its square and lamp
        // toggle against the new start.
        UpdateCase{"UnrevisedFileKeepsItsToggles", "", moveTheStart,
                   "$startup:square.is_visible $startup:lamp.is_active", "upgrade 0\n0 0 1 1\n", {}, "", true}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

} // namespace

