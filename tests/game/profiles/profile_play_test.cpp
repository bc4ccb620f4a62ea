// A profile through the whole player: the first run names a profile and
// autosaves after a find; the player quits; the second run finds the
// profile in its list, loads it as the game starts and shows the room as
// the first run left it. The game properties count the runs. A profile's
// information comes back whatever it holds, and a file with values the
// engine cannot hold is set aside while the game goes on.
#include "game/inventory_game.h"

#include "game/save/save_stream.h"
#include "script/values/array_object.h"
#include "support/image_compare.h"

#include <climits>
#include <csignal>
#include <cstdlib>

using namespace glint;
using namespace glint::test;

namespace fs = std::filesystem;

namespace {

class ProfilePlayTest : public InventoryGameTest {
protected:
    void SetUp() override {
        InventoryGameTest::SetUp();
        file("data/game.cfg", readFile(game / "data/game.cfg") + "BuildSupportIngameSaves=1\r\n");
        file("data/_interface/game.script",
             "init {\n  set #force_inventory 1\n}\n"
             "on !init {\n  get_game_property visits #visits\n  add #visits 1\n  set_game_property visits #visits\n"
             "  if #LoadProfilesResult = 0 {\n    load_profile_state\n  }\n"
             "  else {\n    set #Profile_names[1] Anna\n    set #Profile_index 1\n    save_profiles\n  }\n}\n");
        file("data/startup/startup.script",
             "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n"
             "    save_profile_state\n  }\n}\n"
             "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
        // This game's own per-user folder, for this test alone.
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1); }
    // A file of the player's per-user folder, wherever that lies; "" when absent.
    std::string where(const std::string& name) {
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == name)
                return entry.path().string();
        return "";
    }
    bool kept(const std::string& name) { return !where(name).empty(); }

    TempDir home;
};

TEST_F(ProfilePlayTest, AGameContinuesWhereItsProfileWasSaved) {
    CommandResult first = play(200, "80 click 60 80\n" // the coin: the find autosaves
                                    "180 quit\n",
                               {{150, "saved"}});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(kept("profiles.sav"));
    EXPECT_TRUE(kept("Anna.profile"));

    CommandResult second = play(160, "", {{150, "continued"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("continued")), shot("saved"), 0);

    // The game properties outlive both runs: each run counted itself.
    CommandResult properties = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(where("game.sav")));
    EXPECT_NE(properties.out.find("\"visits\":2"), std::string::npos) << properties.out << properties.err;
}

} // namespace

namespace {

// The profile information is its own section of the profile file: "?"
// variables that hold an anonymous array or an instance, two of them the
// same one, read back in the next run while the saved game holds an array
// and an instance of the same class too.
TEST_F(ProfilePlayTest, ProfileInformationHoldingArraysAndInstancesComesBack) {
    file("data/_interface/game.script",
         "class Medal {\n  init %points {\n    set this.points %points\n  }\n}\n"
         "on !init {\n"
         "  if #LoadProfilesResult = 0 {\n    load_profile_info\n    set #?same.gold 9\n"
         "    flog \"result.txt\" #LoadProfilesResult #LoadResult #?bag.gold #?medal.points #?medal_again.points\n"
         "  }\n"
         "  else {\n    flog \"result.txt\" #LoadProfilesResult\n"
         "    set #Profile_names[1] Anna\n    set #Profile_index 1\n    save_profiles\n  }\n}\n");
    // Finding the coin makes the values and saves.
    file("data/startup/startup.script",
         "action find_coin hand $coin ? {\n  do {\n"
         "    new ##?bag []\n    set ##?bag.gold 3\n    set ##?same ##?bag\n"
         "    new ##?medal --Medal 7\n    set ##?medal_again ##?medal\n"
         "    new #kept []\n    set #kept.x 1\n    new #hero --Medal 1\n    save_new_profile\n  }\n}\n"
         "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
    CommandResult first = play(200, "80 click 60 80\n180 quit\n", {});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(kept("Anna.profile"));

    CommandResult second = play(20, "", {});
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_TRUE(kept("result.txt")) << second.err;
    // The first run found no list (-1); the second read the list and the
    // profile (0 0), and its two names share one array.
    EXPECT_EQ(readFile(where("result.txt")), "-1\n0 0 9 7 7\n") << second.err;
    EXPECT_FALSE(kept("Anna.profile.damaged"));
}

} // namespace

namespace {

// A profile file made by hand: a game state whose only record is the
// startup room's coin with a fade or a blend (mask bit 5 or 8) of the given
// progress and duration, and no profile information.
void writeCraftedProfile(const std::string& path, uint32_t mask, int32_t progress, int32_t duration) {
    SaveStream s;
    ASSERT_TRUE(s.beginWrite(path, kSaveFormatVersion));
    Symbol* none = nullptr;
    Symbol* startup = intern("startup");
    Symbol* coin = intern("coin");
    int32_t infoOffset = 0, stateOffset = 24, zero = 0;
    auto mark = static_cast<int32_t>(mask);
    bool ok = s.wordField(infoOffset) && s.checkpoint();
    ok = ok && s.nameField(none) && s.nameField(none) && s.checkpoint(); // no music
    ok = ok && s.nameField(none) && s.checkpoint() && s.nameField(none) && s.checkpoint(); // items, panels
    ok = ok && s.nameField(startup) && s.nameField(coin) && s.intField(mark) && s.intField(progress) &&
         s.intField(duration) && s.nameField(none) && s.nameField(none); // the coin, the end of the elements
    for (int section = 0; section < 7; ++section) // groups, sounds, variables, array members, tasks, signals, functions
        ok = ok && s.nameField(none);
    ok = ok && s.intField(zero) && s.intField(zero) && s.nameField(none) && s.checkpoint(); // calls, ticks, zoom
    ok = ok && s.nameField(none) && s.checkpoint();
    for (int slot = 0; slot < 10; ++slot)
        ok = ok && s.nameField(none);
    ok = ok && s.checkpoint() && s.checkpoint();
    infoOffset = s.position();
    ok = ok && s.nameField(none) && s.checkpoint() && s.wordField(stateOffset) && s.checkpoint();
    int32_t end = s.position();
    s.seek(16);
    ok = ok && s.wordField(infoOffset) && s.checkpoint();
    s.seek(end);
    ASSERT_TRUE(ok && s.commit());
}

// A profile list whose first name is an anonymous array of more slots than
// an array holds, with its last slot filled.
void writeCraftedList(const std::string& path) {
    SaveStream s;
    ASSERT_TRUE(s.beginWrite(path, kSaveFormatVersion));
    Symbol* none = nullptr;
    int32_t current = 1, slots = 5, number = 1, count = ArrayObject::kMaxSlots + 1, end = 0;
    uint8_t array = static_cast<uint8_t>(ValueType::Array), kind = 0, empty = 0;
    bool ok = s.intField(current) && s.intField(slots) && s.byteField(array) && s.nameField(none) &&
              s.byteField(kind) && s.nameField(none) && s.intField(number) && s.intField(count) &&
              s.intField(count) && s.byteField(empty) && s.intField(end) && s.nameField(none);
    for (int slot = 1; slot < 5; ++slot)
        ok = ok && s.byteField(empty);
    ASSERT_TRUE(ok && s.commit());
}

bool anyFileStartingWith(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Counts, durations and progress in a player file that the engine cannot
// hold: the file is set aside as damaged, and the game goes on and takes
// the player's click.
TEST_F(ProfilePlayTest, AFileWithValuesTheEngineCannotHoldIsSetAsideAndTheGameGoesOn) {
    file("data/_interface/game.script",
         "init {\n  set #force_inventory 1\n}\n"
         "on !init {\n  if #LoadProfilesResult = 0 {\n    load_profile_state\n  }\n"
         "  else {\n    set #Profile_names[1] Anna\n    set #Profile_index 1\n    save_profiles\n  }\n}\n"
         "on !load {\n  fadein $startup:coin 0.5\n  blendin $startup:coin 0.5\n}\n");
    file("data/startup/startup.script",
         "action find_coin hand $coin ? {\n  do {\n    flog \"result.txt\" found\n  }\n}\n"
         "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
    CommandResult first = play(20, "", {});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(kept("profiles.sav"));
    fs::path folder = fs::path(where("profiles.sav")).parent_path();
    std::string list = readFile(folder / "profiles.sav");

    struct Case {
        const char* name;
        uint32_t mask;
        int32_t progress, duration;
    };
    const Case cases[] = {
        {"a fade of no duration", 1u << 5, -1, 0},
        {"a fade that never ends", 1u << 5, INT32_MIN, 100},
        {"a blend of no duration", 1u << 8, -1, 0},
        {"a fade past its end", 1u << 5, 200, 100},
        {"a profile list with too many slots", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        writeFile(folder / "profiles.sav", list);
        if (c.mask)
            writeCraftedProfile((folder / "Anna.profile").string(), c.mask, c.progress, c.duration);
        else
            writeCraftedList((folder / "profiles.sav").string());
        CommandResult run = play(120, "100 click 60 80\n", {});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(anyFileStartingWith(folder, c.mask ? "Anna.profile.damaged" : "profiles.sav.damaged"));
        EXPECT_EQ(readFile(folder / "result.txt"), "found\n") << run.err;
    }
}

} // namespace

namespace {

struct RunEnd {
    const char* label;
    const char* request; // what the coin's task asks for
    const char* end;     // the script's end of the run, if any
    const char* input;   // the player's end of it, if any
};

void PrintTo(const RunEnd& end, std::ostream* out) { *out << end.label; }

struct SaveAtEndTest : ProfilePlayTest, ::testing::WithParamInterface<RunEnd> {};

INSTANTIATE_TEST_SUITE_P(
    Ends, SaveAtEndTest,
    ::testing::Values(RunEnd{"save_and_quit", "save_new_profile", "quit", ""},
                      RunEnd{"save_and_restart", "save_new_profile", "restart", ""},
                      RunEnd{"autosave_and_quit", "save_profile_state", "quit", ""},
                      RunEnd{"save_and_window_closed", "save_new_profile", "", "80 quit\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// A "save and quit" button: the run ends only once the save it asked for
// is on disk, and the next run continues it.
TEST_P(SaveAtEndTest, TheSaveAskedForIsOnDiskBeforeTheRunEnds) {
    file("data/startup/startup.script",
         std::string("action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n    ") +
             GetParam().request + "\n    " + GetParam().end + "\n  }\n}\n"
             "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
    CommandResult first = play(120, std::string("80 click 60 80\n") + GetParam().input, {});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(kept("Anna.profile")) << first.err;

    CommandResult second = play(160, "", {{150, "continued"}});
    ASSERT_EQ(second.status, 0) << second.err;

    // The same find in a game that goes on, by a new player.
    fs::remove_all(fs::path(where("profiles.sav")).parent_path());
    file("data/startup/startup.script", "action find_coin hand $coin ? {\n  do {\n    hide $coin\n"
                                        "    pick_item ^item_coin 3\n  }\n}\n"
                                        "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
    CommandResult third = play(160, "80 click 60 80\n", {{150, "found"}});
    ASSERT_EQ(third.status, 0) << third.err;
    expectPngMatches(readFile(shot("continued")), shot("found"), 0);
}

struct Refusal {
    const char* label;
    const char* prelude; // shell lines before the player starts
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.label; }

struct RefusedSaveTest : ProfilePlayTest, ::testing::WithParamInterface<Refusal> {};

INSTANTIATE_TEST_SUITE_P(
    Disks, RefusedSaveTest,
    ::testing::Values(Refusal{"folder_in_the_way", "mkdir -p \"$HOME_FOLDER/Anna.profile.part/x\""},
                      // A full disk: no file may grow past 4 KiB (the saved
                      // game holds more text, the log less), and the write
                      // fails instead of ending the process.
                      Refusal{"disk_full", "trap '' XFSZ; ulimit -f 8"}),
    [](const auto& info) { return std::string(info.param.label); });

// A save the disk refuses never looks like a good one: "Profile_version"
// stays none, the game hears it, and the warning reaches the player's log.
TEST_P(RefusedSaveTest, ARefusedSaveIsToldToTheGameAndLogged) {
    CommandResult first = play(20, "", {});
    ASSERT_EQ(first.status, 0) << first.err;
    fs::path folder = fs::path(where("profiles.sav")).parent_path();
    fs::remove(folder / "profiles.sav");
    file("data/_interface/game.script",
         "init {\n  set #force_inventory 1\n}\n"
         "on !init {\n  set #Profile_names[1] Anna\n  set #Profile_index 1\n}\n"
         "on !saved {\n  flog \"result.txt\" #SaveResult #Profile_version\n}\n");
    const std::string text = "\"" + std::string(2000, 'x') + "\"";
    file("data/startup/startup.script", "action find_coin hand $coin ? {\n  do {\n    set ##?long1 " + text +
                                            "\n    set ##?long2 " + text + "\n    set ##?long3 " + text +
                                            "\n    save_new_profile\n  }\n}\n"
                                            "init {\n  set #Is_serializable 1\n  enable @find_coin\n}\n");
    writeFile(out / "input.txt", "80 click 60 80\n");
    std::string command = std::string("HOME_FOLDER=") + shellQuote(folder.string()) + "; " + GetParam().prelude +
                          "; exec " + shellQuote(playerPath()) + " " + shellQuote(game.str()) +
                          " --headless --frames 120 --input " + shellQuote((out / "input.txt").string());
    CommandResult run = runCommand("sh -c " + shellQuote(command));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "result.txt"), "-2 ?\n") << run.err; // none prints as "?"
    std::string warning = "System: the game could not be saved to " + (folder / "Anna.profile").string() + ", WARNING";
    EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
    EXPECT_NE(readFile(folder / "glint.log").find(warning), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "Anna.profile"));
}

} // namespace

namespace {

// The player killed at any step of a save-and-quit's writes (each opening,
// write, flush, rename and removal of the profile's files and folder, one
// run per step) leaves a profile that the next run loads whole: the one
// saved before, or the new one.
TEST_F(ProfilePlayTest, AKillAtAnyStepOfASaveAndQuitLeavesAProfileThatLoads) {
    // Saved games hold what changed since loading ended: the stage is set
    // once the room is in.
    auto saveAndQuit = [](int stage) {
        return "on !opened {\n  set ##?stage " + std::to_string(stage) + "\n  save_new_profile\n  quit\n}\n";
    };
    file("data/_interface/game.script",
         "on !init {\n  set #Profile_names[1] Anna\n  set #Profile_index 1\n  save_profiles\n}\n");
    file("data/startup/startup.script", saveAndQuit(1));
    ASSERT_EQ(play(100, "", {}).status, 0);
    fs::path folder = fs::path(where("Anna.profile")).parent_path();
    fs::path before = out / "before";
    fs::copy(folder, before, fs::copy_options::recursive);

    std::string profile = (folder / "Anna.profile").string();
    std::string paths;
    for (const std::string& path : {profile, profile + ".part", profile + ".tmp", profile + ".tmp.part", folder.string()})
        paths += " -P " + shellQuote(path);
    const std::string check = "on !init {\n  load_profile_state\n}\n"
                              "on !load {\n  flog \"result.txt\" #LoadResult #?stage\n}\n";
    int kills = 0;
    for (const char* call : {"openat", "write", "fsync", "rename", "unlink"}) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(call) + " " + std::to_string(step));
            fs::remove_all(folder);
            fs::copy(before, folder, fs::copy_options::recursive);
            file("data/_interface/game.script", "");
            file("data/startup/startup.script", saveAndQuit(2));
            writeFile(out / "input.txt", "");
            // The leak checker stops the process's threads by tracing them,
            // which it cannot do under strace.
            CommandResult killed = runCommand(
                "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -o /dev/null" + paths + " -e trace=" + call + " -e inject=" + call +
                ":signal=KILL:when=" + std::to_string(step) + " " + shellQuote(playerPath()) + " " +
                shellQuote(game.str()) + " --headless --frames 100 --input " + shellQuote((out / "input.txt").string()));
            const int killedStatus = 128 + SIGKILL; // as the shell reports it
            ASSERT_TRUE(killed.status == 0 || killed.status == killedStatus) << killed.status << killed.err;
            file("data/_interface/game.script", check);
            file("data/startup/startup.script", "");
            fs::remove(folder / "result.txt");
            ASSERT_EQ(play(20, "", {}).status, 0);
            std::string result = readFile(folder / "result.txt");
            if (killed.status == 0) {
                EXPECT_EQ(result, "0 2\n");
                break;
            }
            ++kills;
            EXPECT_TRUE(result == "0 1\n" || result == "0 2\n") << result << killed.err;
        }
    }
    EXPECT_GE(kills, 5); // the save's steps were met
}

} // namespace
