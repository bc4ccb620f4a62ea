// A profile through the whole player: the first run names a profile and
// autosaves after a find; the player quits; the second run finds the
// profile in its list, loads it as the game starts and shows the room as
// the first run left it. The game properties count the runs. A profile's
// information comes back whatever it holds, and a file with values the
// engine cannot hold is set aside while the game goes on.
#include "inventory_game.h"

#include "game/save_stream.h"
#include "script/array_object.h"
#include "support/image_compare.h"

#include <climits>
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
