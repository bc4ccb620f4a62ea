// The author's live loop (glint --dev) in the headless player: the
// inspector over a small room, its hint page against the hint button, the
// console, and reloads of edited files, with the keys pressed as an author
// presses them.
#include "app/dev/dev_font.h"
#include "game/game_folder.h"
#include "support/image_compare.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace glint;
using namespace glint::test;

namespace {

constexpr uint32_t kBackground = 0x503020; // rgb(80,48,32)
constexpr uint32_t kLampColour = 0xE0D040;
constexpr uint32_t kDoorColour = 0x2060A0;
constexpr uint32_t kCellarColour = 0x204020;
// The inspector's outline colours by kind.
constexpr uint32_t kClickOutline = 0x50FF50;
constexpr uint32_t kUseOutline = 0xFFA028;
constexpr uint32_t kPortalOutline = 0xFF50FF;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture picture(const std::string& path) {
    Picture p;
    EXPECT_TRUE(decodePng(readFile(path), &p.width, &p.height, &p.pixels)) << path;
    return p;
}

// Whether the text shows at (x, y) in the tools' lettering: every pixel of
// its glyphs in one colour, every other pixel of their boxes in another.
bool textAt(const Picture& p, const std::string& text, int x, int y) {
    uint32_t ink = 0;
    bool inkKnown = false;
    for (size_t i = 0; i < text.size(); ++i) {
        for (int gy = 0; gy < kDevGlyphHeight; ++gy) {
            for (int gx = 0; gx < kDevGlyphWidth; ++gx) {
                const int px = x + static_cast<int>(i) * kDevCellWidth + gx, py = y + gy;
                if (px >= p.width || py >= p.height)
                    return false;
                const uint32_t pixel = p.at(px, py);
                if (!devGlyphPixel(text[i], gx, gy)) {
                    if (inkKnown && pixel == ink)
                        return false;
                    continue;
                }
                if (!inkKnown) {
                    ink = pixel;
                    inkKnown = true;
                } else if (pixel != ink) {
                    return false;
                }
            }
        }
    }
    return inkKnown;
}

bool showsText(const Picture& p, const std::string& text) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (textAt(p, text, x, y))
                return true;
    return false;
}

constexpr const char* kConfig = "BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n";

class DevPlayTest : public GameFolderTest {
protected:
    void SetUp() override {
        commonFiles(kConfig,
                    "data/_interface/loading\r\ndata/_interface/inventory\r\ndata/startup\r\ndata/cellar\r\n");
        file("data/_interface/game.script", "init {\n  set ##score 0\n}\n");
        scene("_interface/inventory", R"({"elements": {"item_key": {"I": ["key.png"], "D": [32, 32]}}})",
              "init {\n  set ^item_key.Total_count 1\n}\n");
        image("data/_interface/inventory/key.png", "rgb(200,200,200)");
        writeRoom(100);
        file("data/startup/startup.script", roomScript(""));
        scene("cellar", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10}}})", "");
        image("data/startup/bg.png", "rgb(80,48,32)");
        image("data/startup/lamp.png", "rgb(224,208,64)");
        image("data/startup/door.png", "rgb(32,96,160)");
        image("data/startup/chest.png", "rgb(120,80,40)");
        image("data/startup/hint.png", "rgb(250,250,250)");
        image("data/cellar/bg.png", "rgb(32,64,32)");
    }

    // The room: a lamp with a diamond hotspot, a door that leads to the
    // cellar (at doorX), a chest the key opens and a hint button.
    void writeRoom(int doorX) {
        file("data/startup/_startup.scene",
             R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
                "lamp": {"I": ["lamp.png"], "D": [40, 60], "X": -100, "Y": -20, "Z": 5,
                         "Hs": [[[0, 30], [20, 0], [0, -30], [-20, 0]]]},
                "door": {"I": ["door.png"], "D": [40, 80], "X": )" +
                 std::to_string(doorX) + R"(, "Z": 5},
                "chest": {"I": ["chest.png"], "D": [50, 30], "Y": 60, "Z": 5},
                "hint": {"I": ["hint.png"], "D": [20, 20], "X": 140, "Y": 100, "Z": 5}}})");
    }

    // The lamp waits for the chest; the hint button prints what the hint
    // engine proposes. extraInit goes into the room's init block. The room
    // has hints but is not proven (glint prove --saves): the key the chest
    // waits for is never found, so the game cannot be finished; it is a
    // room to inspect, not to play through.
    static std::string roomScript(const std::string& extraInit) {
        return "task light_lamp hand $lamp ? {\n  do {\n    complete\n  }\n}\n"
               "task open_chest hand $chest ^item_key {\n  do {\n    complete\n  }\n}\n"
               "action leave hand $door ? {\n  do {\n    goto +cellar\n  }\n}\n"
               "action ask hand $hint ? {\n  do {\n    engine_request_hint %t\n    print \"proposed\" %t.name\n"
               "  }\n}\n"
               "init {\n  enable @light_lamp\n  enable @open_chest\n  enable @leave\n  enable @ask\n"
               "  set @light_lamp.blocker @open_chest\n" +
               extraInit + "}\n";
    }

    CommandResult playDev(int frames, const std::string& input, std::initializer_list<Shot> shots) {
        return playWith("--dev", frames, input, shots);
    }

    CommandResult playWith(const std::string& options, int frames, const std::string& input,
                           std::initializer_list<Shot> shots) {
        writeFile(out / "input.txt", input);
        std::string arguments;
        for (const Shot& s : shots)
            arguments += " --shot " + std::to_string(s.frame) + ":" + shellQuote(shot(s.name));
        return runCommand("XDG_DATA_HOME=" + shellQuote(out.str()) + " " + shellQuote(playerPath()) + " " +
                          shellQuote(game.str()) + " " + options + " --headless --frames " + std::to_string(frames) +
                          " --input " + shellQuote((out / "input.txt").string()) + arguments);
    }

    // An edit of the game during a run: once the shot of the frame before
    // is written, change() rewrites files while the run stands still at
    // frame; the run reloads then, forced by a reload line or left to what
    // the watcher makes of the edit.
    struct Edit {
        int frame;
        std::function<void()> change;
    };
    enum class Reload { Forced, ByWatcher };

    CommandResult playEditing(int frames, const std::string& input, std::initializer_list<Shot> shots,
                              const std::vector<Edit>& edits, Reload reload = Reload::Forced) {
        std::string lines = input;
        for (const Edit& edit : edits) {
            // The reload line comes in the frame the watcher sees the edit:
            // one reload for both.
            const std::string frame = std::to_string(edit.frame);
            lines += frame + " wait " + marker(edit.frame) + "\n";
            if (reload == Reload::Forced)
                lines += frame + " reload\n";
            lines += std::to_string(edit.frame - 1) + " shot " + shot(("ready" + frame).c_str()) + "\n";
        }
        CommandResult result;
        std::thread player([&] { result = playDev(frames, lines, shots); });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (const Edit& edit : edits) {
            const std::string ready = shot(("ready" + std::to_string(edit.frame)).c_str());
            while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            edit.change();
            writeFile(marker(edit.frame), "");
        }
        player.join();
        return result;
    }

    std::string marker(int frame) { return (out / ("edited" + std::to_string(frame))).string(); }
};

TEST_F(DevPlayTest, TheInspectorOutlinesEachEnabledTaskAtItsPlaceInTheColourOfItsKind) {
    CommandResult result = playDev(130, "100 key f12\n111 move 260 120\n112 key f12\n",
                                   {{95, "plain"}, {110, "hotspots"}, {120, "scene"}});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture plain = picture(shot("plain")), hotspots = picture(shot("hotspots"));
    // The lamp's diamond (60,70) (80,100) (60,130) (40,100): the middle of
    // each edge; the door's rectangle (240,80)-(280,160); the chest's
    // (135,165)-(185,195).
    struct Probe {
        int x, y;
        uint32_t outline;
    };
    for (Probe probe : {Probe{70, 85, kClickOutline}, Probe{50, 115, kClickOutline}, Probe{240, 130, kPortalOutline},
                        Probe{279, 140, kPortalOutline}, Probe{160, 195, kUseOutline}, Probe{135, 180, kUseOutline}}) {
        EXPECT_NE(plain.at(probe.x, probe.y), probe.outline) << probe.x << "," << probe.y;
        EXPECT_TRUE(channelsNear(hotspots.at(probe.x, probe.y), probe.outline, 2))
            << probe.x << "," << probe.y << ": " << std::hex << hotspots.at(probe.x, probe.y);
    }
    // Inside the shapes the game shows through.
    EXPECT_EQ(hotspots.at(60, 100), kLampColour);
    EXPECT_EQ(hotspots.at(260, 120), kDoorColour);
    EXPECT_TRUE(showsText(hotspots, "lamp"));
    EXPECT_TRUE(showsText(hotspots, "door"));
    // The next page: the scene stack, the tasks, and the element under the
    // pointer.
    Picture scene = picture(shot("scene"));
    EXPECT_TRUE(showsText(scene, "play +startup"));
    EXPECT_TRUE(showsText(scene, "@light_lamp enabled, blocked by @open_chest"));
    EXPECT_TRUE(showsText(scene, "$door at 260 120, 40 x 80, z 5"));
}

TEST_F(DevPlayTest, TheHintPageNamesTheTaskTheHintButtonThenProposes) {
    // The lamp waits for the chest, so the chest is the hint; the button's
    // answer is printed to the console.
    CommandResult result = playDev(170,
                                   "100 key f12\n102 key f12\n104 key f12\n" // the hint page
                                   "120 key f12\n"                            // closed
                                   "130 click 300 220\n"         // the hint button
                                   "140 key grave\n",            // the console shows what it printed
                                   {{110, "hints"}, {150, "answer"}});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture hints = picture(shot("hints"));
    EXPECT_TRUE(showsText(hints, "hint: @open_chest (L2)"));
    EXPECT_TRUE(showsText(hints, "@light_lamp: waits for its blocker @open_chest"));
    EXPECT_TRUE(showsText(picture(shot("answer")), "proposed open_chest"));
}

TEST_F(DevPlayTest, TheConsoleRunsStatementsInTheActiveSceneAndShowsPrintAndErrors) {
    CommandResult result = playDev(260,
                                   "100 key grave\n"
                                   "101 text set #lamp_lit 1\n102 key return\n"
                                   "104 text print \"lamp\" #lamp_lit ##Active_scene\n105 key return\n"
                                   "107 text blorp\n108 key return\n"
                                   "110 text goto +cellar\n111 key return\n"
                                   "130 key grave\n",
                                   {{120, "console"}, {125, "paused"}, {250, "cellar"}});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture console = picture(shot("console"));
    EXPECT_TRUE(showsText(console, "lamp 1 +startup"));
    EXPECT_TRUE(showsText(console, "Invalid command - blorp"));
    // The goto waits while the console is open, and happens once it closes.
    EXPECT_EQ(picture(shot("paused")).at(60, 60), kBackground);
    EXPECT_EQ(picture(shot("cellar")).at(60, 60), kCellarColour);
    // The history is kept in the per-user folder for the next run.
    CommandResult again = playDev(120, "100 key grave\n102 key up\n104 key up\n", {{110, "history"}});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(showsText(picture(shot("history")), "] blorp"));
}

TEST_F(DevPlayTest, TheConsoleNamesWhatTheSceneDoesNotKnowAsTheCheckDoes) {
    // Wide enough for whole messages on a line.
    file("data/game.cfg", "BuildScreenW=640\r\nBuildScreenH=480\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n");
    CommandResult result = playDev(140,
                                   "100 key grave\n"
                                   "101 text print @read_blueprint.state\n102 key return\n"
                                   "103 text print $ghost.x ^item_lamp +attic\n104 key return\n"
                                   "105 text print $lamp.x ^item_key.count @light_lamp.state\n106 key return\n",
                                   {{120, "console"}});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture console = picture(shot("console"));
    for (const char* message : {"Task not defined: startup:read_blueprint", "element $ghost is not in scene startup",
                                "item ^item_lamp is no item of the inventory scene",
                                "scene +attic is no scene of data/scenes.cfg"})
        EXPECT_TRUE(showsText(console, message)) << message;
    // What it knows says nothing more.
    EXPECT_TRUE(showsText(console, "220 0 Enabled"));
    EXPECT_FALSE(showsText(console, "$lamp is"));
}

TEST_F(DevPlayTest, TheConsoleWrapsLongLinesAndShowsOverThePointer) {
    constexpr uint32_t kPointerColour = 0xFF00FF;
    file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/inventory\r\ndata/_interface/pointers\r\n"
                            "data/startup\r\ndata/cellar\r\n");
    scene("_interface/pointers", R"({"elements": {"pointer_click": {"I": ["click.png"], "D": [16, 16], "Z": 1}}})", "");
    image("data/_interface/pointers/click.png", "rgb(255,0,255)");
    const std::string start = "the_start_of_a_line_longer_than_the_edge", end = "and_its_end_on_the_next_row";
    const std::string typed = "print \"typed past the edge of the screen, not yet run\"";
    CommandResult result = playDev(130,
                                   "90 move 300 200\n100 key grave\n"
                                   "101 text print \"" + start + " " + end + "\"\n102 key return\n"
                                   "103 text " + typed + "\n",
                                   {{95, "pointer"}, {120, "console"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(picture(shot("pointer")).at(303, 203), kPointerColour);
    Picture console = picture(shot("console"));
    EXPECT_NE(console.at(303, 203), kPointerColour);
    // Printed and echoed, each broken at its space; the line being typed
    // broken where it meets the edge.
    EXPECT_TRUE(showsText(console, start));
    EXPECT_TRUE(showsText(console, end));
    EXPECT_TRUE(showsText(console, end + "\""));
    const size_t columns = (320 - 4) / kDevCellWidth;
    const std::string prompt = "] " + typed;
    EXPECT_TRUE(showsText(console, prompt.substr(0, columns)));
    EXPECT_TRUE(showsText(console, prompt.substr(columns)));
}

TEST_F(DevPlayTest, AnEditedSceneAndScriptShowAfterAReloadWhileTheGameStateStays) {
    CommandResult result = playEditing(
        300,
        "90 key grave\n91 text pick_item ^item_key\n92 key return\n93 text set ##score 7\n94 key return\n"
        "95 key grave\n"
        "240 key grave\n241 text print \"after\" ^item_key.count ##score\n242 key return\n",
        {{100, "before"}, {230, "after"}, {250, "state"}}, {{101, [this] {
                                                               writeRoom(-20); // the door moves
                                                               file("data/startup/startup.script",
                                                                    roomScript("  hide $lamp\n")); // the lamp goes
                                                           }}});
    ASSERT_EQ(result.status, 0) << result.err;
    Picture before = picture(shot("before")), after = picture(shot("after"));
    EXPECT_EQ(before.at(60, 100), kLampColour);
    EXPECT_EQ(before.at(260, 120), kDoorColour);
    EXPECT_EQ(after.at(60, 100), kBackground);
    EXPECT_EQ(after.at(260, 120), kBackground);
    EXPECT_EQ(after.at(140, 120), kDoorColour);
    EXPECT_TRUE(showsText(picture(shot("state")), "after 1 7"));
}

TEST_F(DevPlayTest, AScriptThatNoLongerCompilesKeepsItsLastGoodTextAndShowsItsErrorUntilItCompiles) {
    // The error is wrapped at the screen's edge, its place whole.
    const std::string error = "data/startup/startup.script:30: This command cannot", errorEnd = "be used here!";
    CommandResult result =
        playEditing(400,
                    "95 key grave\n96 text set ##score 7\n97 key return\n98 key grave\n"
                    "370 key grave\n371 text print \"score\" ##score\n372 key return\n",
                    {{230, "broken"}, {360, "mended"}, {380, "state"}},
                    {{101,
                      [this] {
                          // The door moves, and a command stands where only
                          // declarations may.
                          writeRoom(-20);
                          file("data/startup/startup.script", roomScript("  hide $lamp\n") + "hide $door\n");
                      }},
                     {231, [this] { file("data/startup/startup.script", roomScript("  hide $lamp\n")); }}});
    ASSERT_EQ(result.status, 0) << result.err;
    // The scene file is read anew, the script runs as it was: the lamp stays.
    Picture broken = picture(shot("broken"));
    EXPECT_EQ(broken.at(140, 120), kDoorColour);
    EXPECT_EQ(broken.at(60, 100), kLampColour);
    EXPECT_TRUE(showsText(broken, error));
    EXPECT_TRUE(showsText(broken, errorEnd));
    // Saved again as it compiles: the new text runs and the error goes.
    Picture mended = picture(shot("mended"));
    EXPECT_EQ(mended.at(60, 100), kBackground);
    EXPECT_FALSE(showsText(mended, error));
    EXPECT_TRUE(showsText(picture(shot("state")), "score 7"));
}

TEST_F(DevPlayTest, AnEditorsTemporaryFilesAreNoChangeButTheFileTheyRenameOverIs) {
    CommandResult result = playEditing(
        330,
        "240 key grave\n241 text set ##Mark 1\n242 key return\n243 key grave\n"
        "300 key grave\n301 text print \"mark\" ##Mark\n302 key return\n",
        {{230, "moved"}, {320, "console"}},
        {{101,
          [this] {
              // sed -i writes a file of its own beside the scene and renames
              // it over the scene.
              CommandResult sed = runCommand("sed -i 's/\"X\": 100,/\"X\": -20,/' " +
                                             shellQuote((game / "data/startup/_startup.scene").string()));
              ASSERT_EQ(sed.status, 0) << sed.err;
          }},
         {251,
          [this] {
              // What vim and others leave beside a file, alone: no reload
              // (it would forget ##Mark, which saved games leave out).
              file("data/startup/4913", "");
              std::filesystem::remove(game / "data/startup/4913");
              file("data/startup/.startup.script.swp", "swap");
              file("data/startup/startup.script~", roomScript(""));
              file("data/startup/startup.script.tmp-4242", "aside");
              std::filesystem::remove(game / "data/startup/startup.script.tmp-4242");
          }}},
        Reload::ByWatcher);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(picture(shot("moved")).at(140, 120), kDoorColour);
    Picture console = picture(shot("console"));
    EXPECT_TRUE(showsText(console, "changed: data/startup/_startup.scene"));
    EXPECT_FALSE(showsText(console, "changed: data/startup/sed"));
    EXPECT_TRUE(showsText(console, "mark 1"));
}

TEST_F(DevPlayTest, FoldersRenamedCopiedInOrMovedInReload) {
    constexpr uint32_t kSignColour = 0xC02020, kCopiedColour = 0x20C020, kMovedColour = 0x2020C0;
    file("data/startup/_startup.scene",
         R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
            "sign": {"I": ["data/startup/art/sign.png"], "D": [40, 40], "Y": -80, "Z": 5}}})");
    file("data/startup/startup.script", "");
    for (const char* folder : {"data/startup/art", "copied", "moved"})
        std::filesystem::create_directories(game / folder);
    image("data/startup/art/sign.png", "rgb(192,32,32)");
    // Folders made outside data/, to come in whole.
    image("copied/sign.png", "rgb(32,192,32)");
    image("moved/sign.png", "rgb(32,32,192)");
    const std::filesystem::path startup = game / "data/startup";
    CommandResult result = playEditing(
        560, "", {{95, "before"}, {230, "renamed"}, {380, "copied"}, {530, "moved"}},
        {{101, [&] { std::filesystem::rename(startup / "art", startup / "gallery"); }},
         {251, [&] { std::filesystem::copy(game / "copied", startup / "art", std::filesystem::copy_options::recursive); }},
         {401,
          [&] {
              std::filesystem::rename(startup / "art", game / "gone");
              std::filesystem::rename(game / "moved", startup / "art");
          }}},
        Reload::ByWatcher);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(picture(shot("before")).at(160, 40), kSignColour);
    EXPECT_EQ(picture(shot("renamed")).at(160, 40), kBackground);
    EXPECT_EQ(picture(shot("copied")).at(160, 40), kCopiedColour);
    EXPECT_EQ(picture(shot("moved")).at(160, 40), kMovedColour);
}

TEST_F(DevPlayTest, AReloadGoesStraightBackToTheSceneWhenTheLoadingScreenWaitsForAClick) {
    constexpr uint32_t kContinueColour = 0x0000C8;
    file("data/game.cfg", std::string(kConfig) + "BuildClickAfterLoading=1\r\n");
    file("data/_interface/loading/_loading.scene",
         R"({"elements": {"loading_continue": {"I": ["continue.png"], "D": [320, 240], "Z": 1}}})");
    image("data/_interface/loading/continue.png", "rgb(0,0,200)");
    CommandResult result = playDev(400, "60 click 10 10\n160 reload\n265 click 260 120\n",
                                   {{55, "waits"}, {150, "room"}, {260, "reloaded"}, {390, "cellar"}});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(picture(shot("waits")).at(60, 60), kContinueColour);
    EXPECT_EQ(picture(shot("room")).at(60, 60), kBackground);
    // No click is asked for again, and the author's next click is the game's.
    EXPECT_EQ(picture(shot("reloaded")).at(60, 60), kBackground);
    EXPECT_EQ(picture(shot("cellar")).at(60, 60), kCellarColour);
}

TEST_F(DevPlayTest, WithoutDevTheToolKeysReachTheGameAsBefore) {
    const std::string keys = "100 key f12\n102 key f11\n104 key grave\n106 text goto +cellar\n107 key return\n"
                             "108 key f5\n110 key f12\n";
    CommandResult pressed = playWith("", 200, keys, {{115, "pressed"}, {190, "later"}});
    ASSERT_EQ(pressed.status, 0) << pressed.err;
    // Return is the player's own key (it focuses the first hotspot): the
    // quiet run presses it alone.
    CommandResult quiet = playWith("", 200, "107 key return\n", {{115, "quiet"}});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(picture(shot("pressed")).pixels, picture(shot("quiet")).pixels);
    EXPECT_EQ(picture(shot("later")).at(60, 60), kBackground); // no console ran the goto
    // A reload line needs --dev.
    CommandResult reload = playWith("", 20, "10 reload\n", {});
    EXPECT_EQ(reload.status, 2);
    EXPECT_NE(reload.err.find("needs --dev"), std::string::npos) << reload.err;
}

} // namespace
