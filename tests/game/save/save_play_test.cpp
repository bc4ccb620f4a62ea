// Saved games in the headless player: a game state saved after things were
// found and used, loaded into a fresh run of the same game, shows and
// holds exactly those changes.
#include "game/inventory_game.h"

#include "game/save/profile_file.h"
#include "support/image_compare.h"

using namespace glint;
using namespace glint::test;

namespace {

class SavePlayTest : public InventoryGameTest {
protected:
    void SetUp() override {
        InventoryGameTest::SetUp();
        // The room of the inventory game, with variables the finds change.
        file("data/startup/startup.script",
             "action find_coin hand $coin ? {\n  do {\n    hide $coin\n    pick_item ^item_coin 3\n"
             "    set #coins 3\n    set #Coins 3\n    move $chest 40 60\n    disable @find_note\n  }\n}\n"
             "action find_key hand $key ? {\n  do {\n    hide $key\n    pick_item ^item_key\n"
             "    set #found[2] \"key\"\n    call_fx 30 &later 7\n    signal !ring 40\n"
             "    rotate $chest_open 30\n    set &later.calls 2\n    new #lamp -lamp\n    set #lamp.next #lamp.on\n"
             "  }\n}\n"
             "class lamp {\n  fun on {\n  }\n}\n"
             "fun later %n {\n  set #late %n\n}\n"
             "on !ring {\n  add #rung 1\n}\n"
             "action find_note hand $note ? {\n  do {\n    hide $note\n    pick_item ^item_letter\n  }\n}\n"
             "action open_chest hand $chest ^item_key {\n  do {\n    use\n    hide $chest\n    show $chest_open\n"
             "  }\n}\n"
             "init {\n  set #Is_serializable 1\n  hide $chest_open\n  enable @find_coin\n  enable @find_key\n  enable @find_note\n"
             "  enable @open_chest\n}\n");
    }
    std::string saved(const char* name) { return (out / name).string(); }
    // The music record at the start of a saved game: "scene.sound".
    std::string musicOf(const char* name) {
        std::string bytes = readFile(saved(name));
        SaveStream s;
        int32_t info = 0;
        Symbol *scene = nullptr, *sound = nullptr;
        if (s.openBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())) != kSaveOpened || !s.wordField(info) ||
            !s.checkpoint() || !s.nameField(scene) || !s.nameField(sound))
            return "unreadable";
        return std::string(scene ? scene->text : "") + "." + (sound ? sound->text : "");
    }
};

TEST_F(SavePlayTest, AGameStateSurvivesASaveAndALoadExactly) {
    CommandResult first = play(160,
                               "80 click 60 80\n"  // the coin: hidden, three in the panel, the chest moves
                               "85 click 160 60\n" // the key
                               "150 save " + saved("first.profile") + "\n",
                               {{150, "saved"}});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("Save: 1 method values not saved, the first in 'next'"), std::string::npos)
        << first.err;

    // A fresh run loads it once the room is shown, and saves again at once:
    // the same state gives the same bytes (the header's random words
    // aside); then the panel has settled.
    CommandResult second = play(160,
                                "80 load " + saved("first.profile") + "\n"
                                "80 save " + saved("again.profile") + "\n",
                                {{150, "loaded"}});
    ASSERT_EQ(second.status, 0) << second.err;
    std::string a = readFile(saved("first.profile")), b = readFile(saved("again.profile"));
    ASSERT_GT(a.size(), 24u);
    EXPECT_EQ(a.substr(16), b.substr(16));
    expectPngMatches(readFile(shot("loaded")), shot("saved"), 0);

    // Every single-byte change of the file is found by a probing read.
    for (size_t i = 0; i < a.size(); ++i) {
        std::vector<uint8_t> bytes(a.begin(), a.end());
        bytes[i] ^= 0x01;
        SaveStream s;
        bool read = s.openBytes(bytes) == kSaveOpened;
        if (read) {
            s.probe = true;
            SaveWorld world;
            ProfileOffsets offsets;
            read = readProfileContent(s, world, nullptr, true, nullptr, offsets);
        }
        EXPECT_FALSE(read) << "byte " << i;
    }

    // The listing names what changed, and only that.
    CommandResult dump = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(saved("first.profile")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* text : {"\"kind\":\"profile\"", "\"coins\":3", "\"name\":\"chest\"",
                             "\"name\":\"coin\",\"mask\":\"0x40020800\",\"visible\":false,\"active\":false",
                             "\"game_revision\":0,\"game_version\":\"Dev\"",
                             "\"name\":\"item_coin\",\"count\":3",
                             "\"found[]\":{\"2\":\"key\"}", "\"find_note\":{\"state\":\"disabled\"",
                             "\"name\":\"chest_open\"", "\"function\":\"startup.later\"",
                             "\"functions\":{\"later\":{\"calls\":2}}", "\"ring\":{\"countdown\":"})
        EXPECT_NE(dump.out.find(text), std::string::npos) << text << " in " << dump.out;
    for (const char* text : {"Coins", "\"name\":\"note\""})
        EXPECT_EQ(dump.out.find(text), std::string::npos) << text << " in " << dump.out;
}

// A close-up open in the item slot when the game was saved is open again,
// fully shown, after the load.
TEST_F(SavePlayTest, TheCloseUpInTheItemSlotComesBack) {
    std::string script = readFile((game / "data/startup/startup.script").string());
    script.replace(script.find("pick_item ^item_letter\n"), 23, "pick_item ^item_letter\n    open +item_letter\n");
    file("data/startup/startup.script", script);
    CommandResult first = play(260,
                               "90 click 260 80\n" // the note: the letter, and its close-up opens
                               "250 save " + saved("open.profile") + "\n",
                               {{85, "closed"}, {250, "open"}});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(readFile(shot("closed")) != readFile(shot("open"))) << "the close-up did not open";

    CommandResult second = play(260,
                                "80 load " + saved("open.profile") + "\n"
                                "80 save " + saved("again.profile") + "\n",
                                {{250, "loaded"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("loaded")), shot("open"), 0);
    EXPECT_EQ(readFile(saved("open.profile")).substr(16), readFile(saved("again.profile")).substr(16));
}

// A profile saved with "?reset_state" at 1 starts its game afresh: the load
// restores the music it was saved with and nothing else.
TEST_F(SavePlayTest, AResetStateLoadRestoresOnlyTheMusic) {
    file("data/startup/_sounds/_sounds.cfg", "m_theme=L\r\n");
    ASSERT_EQ(runCommand("sox -n -r 22050 -c 1 " + shellQuote((game / "data/startup/_sounds/m_theme.ogg").string()) +
                         " synth 1 sine 440 vol 0.5")
                  .status,
              0);
    // The note asks for the reset instead of being found.
    std::string script = readFile((game / "data/startup/startup.script").string());
    script.replace(script.find("enable @find_note"), 17, "enable @restart");
    file("data/startup/startup.script",
         script + "action restart hand $note ? {\n  do {\n    music *m_theme\n    set #?reset_state 1\n  }\n}\n");
    CommandResult first = play(260,
                               "80 click 60 80\n"  // the coin
                               "85 click 160 60\n" // the key
                               "90 click 260 80\n" // the note: music, and the reset asked for
                               "150 save " + saved("reset.profile") + "\n",
                               {});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(musicOf("reset.profile"), "startup.m_theme");

    CommandResult fresh = play(160, "150 save " + saved("fresh.profile") + "\n", {{150, "fresh"}});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    ASSERT_EQ(musicOf("fresh.profile"), ".");
    CommandResult second = play(160,
                                "80 load " + saved("reset.profile") + "\n"
                                "150 save " + saved("after.profile") + "\n",
                                {{150, "after"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("after")), shot("fresh"), 0);
    EXPECT_EQ(musicOf("after.profile"), "startup.m_theme");
    CommandResult dump = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(saved("after.profile")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* text : {"coins", "\"count\":3", "\"name\":\"coin\"", "later"})
        EXPECT_EQ(dump.out.find(text), std::string::npos) << text << " in " << dump.out;
}

// A save made while one tune gives way to another keeps the one the game
// goes to, and so does a save made right after loading it, before the
// loaded game has shown its room.
TEST_F(SavePlayTest, ASaveKeepsTheTuneTheGameGoesTo) {
    file("data/startup/_sounds/_sounds.cfg", "m_theme=L\r\nm_other=L\r\n");
    for (const char* tune : {"m_theme", "m_other"})
        ASSERT_EQ(runCommand("sox -n -r 22050 -c 1 " +
                             shellQuote((game / "data/startup/_sounds" / (std::string(tune) + ".ogg")).string()) +
                             " synth 1 sine 440 vol 0.5")
                      .status,
                  0);
    std::string script = readFile((game / "data/startup/startup.script").string());
    script.replace(script.find("init {\n"), 7, "init {\n  enable @change\n");
    file("data/startup/startup.script", script + "on !opened {\n  music *m_theme\n}\n"
                                                 "action change hand $bg ? {\n  do {\n    music *m_other 2\n  }\n}\n");
    CommandResult run = play(160, "100 click 20 20\n120 save " + saved("changing.profile") + "\n", {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(musicOf("changing.profile"), "startup.m_other");
    CommandResult again =
        play(90, "80 load " + saved("changing.profile") + "\n80 save " + saved("again.profile") + "\n", {});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(musicOf("again.profile"), "startup.m_other");
}

// Finds scroll a panel longer than its slots to the latest one; a game
// continued there shows the same items, though no saved game holds how far
// a panel was scrolled.
TEST_F(SavePlayTest, APanelScrolledToTheLatestFindComesBackScrolled) {
    std::string config = readFile((game / "data/game.cfg").string());
    config.replace(config.find("inventory_visible_items=4"), 25, "inventory_visible_items=2");
    file("data/game.cfg", config);
    std::string finds;
    for (const char* thing : {"coin", "key", "note"})
        finds += std::string("action find_") + thing + " hand $" + thing + " ? {\n  do {\n    hide $" + thing +
                 "\n    start_picking_anim $" + thing + "\n  }\n}\n";
    file("data/startup/startup.script",
         finds + "init {\n  set #Is_serializable 1\n  set $coin.item ^item_coin\n  set $key.item ^item_key\n"
                 "  set $note.item ^item_letter\n  enable @find_coin\n  enable @find_key\n  enable @find_note\n}\n");
    CommandResult first = play(510, "80 click 60 80\n90 click 160 60\n100 click 260 80\n500 save " +
                                        saved("three.profile") + "\n",
                               {{500, "three"}});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second = play(200, "80 load " + saved("three.profile") + "\n", {{180, "loaded"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("loaded")), shot("three"), 0);
}

// What waits to run when the game is saved runs once in the continued game,
// as it would have in the saved one: an after block that a lever started
// (with the task, the element and the locals it was written with), and the
// timers the room's "init" handlers start in every run, which the saved game
// holds once or (when they had run out before the save) not at all. A bump
// that comes twice shows the open chest.
struct WaitingCase {
    const char* name;
    const char* script; // the room's script besides what every case has
    const char* init;   // its init block's lines
    const char* played; // the first run's input before its save
    int savedAt;
    const char* listed; // in the saved game's listing
};

void PrintTo(const WaitingCase& c, std::ostream* out) { *out << c.name; }

class WaitingWorkTest : public SavePlayTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingWorkTest, RunsOnceInTheContinuedGame) {
    const WaitingCase& c = GetParam();
    file("data/startup/startup.script",
         std::string("fun bump {\n  add #bumps 1\n  if #bumps > 1 {\n    show $chest_open\n  }\n}\n") + c.script +
             "init {\n  set #Is_serializable 1\n  hide $chest_open\n" + c.init + "}\n");
    CommandResult first = play(610, std::string(c.played) + std::to_string(c.savedAt) + " save " +
                                        saved("waiting.profile") + "\n",
                               {{600, "saved"}});
    ASSERT_EQ(first.status, 0) << first.err;
    CommandResult second = play(610,
                                "80 load " + saved("waiting.profile") + "\n"
                                "80 save " + saved("again.profile") + "\n",
                                {{600, "continued"}});
    ASSERT_EQ(second.status, 0) << second.err;
    expectPngMatches(readFile(shot("continued")), shot("saved"), 0);
    EXPECT_EQ(readFile(saved("again.profile")).substr(16), readFile(saved("waiting.profile")).substr(16));
    CommandResult dump = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(saved("waiting.profile")));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find(c.listed), std::string::npos) << dump.out;
}

INSTANTIATE_TEST_SUITE_P(
    Timers, WaitingWorkTest,
    ::testing::Values(
        // The note is a lever: two seconds later the chest moves by the
        // distance the task kept in a local, and the lever gives no more.
        WaitingCase{"AfterBlock",
                    "action pull hand $note ? {\n  do {\n    set %x 40\n    after 2 {\n      move $chest %x 60\n"
                    "      disable\n    }\n  }\n}\n",
                    "  enable @pull\n", "100 click 260 80\n", 150,
                    "\"after_blocks\":[{\"scene\":\"startup\",\"statement\":\"startup:10 #0\","},
        WaitingCase{"CallFromInit", "", "  call_fx 3 &bump\n", "", 150, "\"function\":\"startup.bump\""},
        WaitingCase{"SignalFromInit", "on !chime {\n  call &bump\n}\n", "  signal !chime 1\n", "", 300,
                    "\"bumps\":1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of an older build ends its game state before the section of the
// waiting after blocks: it loads whole, and gives back the same game.
TEST_F(SavePlayTest, AFileWithoutTheAfterBlocksStillLoads) {
    CommandResult first =
        play(160, "80 click 60 80\n85 click 160 60\n150 save " + saved("new.profile") + "\n", {});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string bytes = readFile(saved("new.profile"));
    SaveStream current;
    ProfileOffsets found;
    ASSERT_EQ(current.openBytes(std::vector<uint8_t>(bytes.begin(), bytes.end())), kSaveOpened);
    ASSERT_TRUE(readProfileLayout(current, found));
    // No block waited: the section is the count 0 in one byte, and its check.
    ProfileOffsets older{found.info - 5, found.state};
    SaveStream old;
    Scope noInformation;
    ASSERT_TRUE(old.beginWrite(saved("old.profile"), kSaveFormatVersion));
    ASSERT_TRUE(rewriteProfileInfo(old, current, noInformation, older));
    ASSERT_TRUE(old.commitNow());

    CommandResult second =
        play(90, "80 load " + saved("old.profile") + "\n80 save " + saved("again.profile") + "\n", {});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readFile(saved("again.profile")).substr(16), bytes.substr(16));
}

// A save the disk refuses fails the run, though the player's own saves are
// written behind the game: the file is there once the line has run.
TEST_F(SavePlayTest, ASaveThatCannotBeWrittenFailsTheRun) {
    writeFile(saved("taken"), "a file where the save wants a folder");
    const std::string path = saved("taken") + "/game.profile";
    CommandResult run = play(100, "90 save " + path + "\n", {});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("headless: save " + path + " failed at frame 90"), std::string::npos) << run.err;
}

TEST_F(SavePlayTest, ADamagedFileIsRefusedAndNamesItsSection) {
    ASSERT_EQ(play(100, "90 save " + saved("game.profile") + "\n", {}).status, 0);
    std::string bytes = readFile(saved("game.profile"));
    // The game state begins at 24 with the music: two absent names, then
    // the section's check in bytes 26 to 29.
    bytes[27] = static_cast<char>(bytes[27] ^ 0x10);
    writeFile(saved("broken.profile"), bytes);
    CommandResult loaded = play(100, "90 load " + saved("broken.profile") + "\n", {});
    EXPECT_EQ(loaded.status, 1);
    EXPECT_NE(loaded.err.find("load"), std::string::npos) << loaded.err;

    CommandResult dump = runCommand(shellQuote(toolPath()) + " save dump " + shellQuote(saved("broken.profile")));
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find("byte 24 "), std::string::npos) << dump.err;
}

} // namespace
