// The small game of the touch tests, built for touch or for the mouse: a
// room with a button, a lamp that lights under the pointer, two things to
// take (a stone its task takes, so on a press, and a gem taken by a drag),
// a door the key opens and an altar the stone goes on; a key and a letter
// with a close-up (which its click takes) in the panel at the bottom. Hints lead from
// the stone to the door and out of it. The game writes what happens to the
// player's folder: "result.txt" (takes, drops, uses, clicks and hovers) and
// "looks.txt" (the pointer's looks).
#pragma once

#include "game_folder.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace glint::test {

// Screen places in the room and the panel (the game is 320 x 240).
struct Place {
    int x, y;
};
constexpr Place kButton{60, 60}, kStone{130, 60}, kGem{270, 60}, kDoor{60, 140}, kLamp{160, 140},
    kAltar{260, 140}, kPanelKey{100, 218}, kPanelLetter{140, 218}, kNothing{300, 180};

class TouchGameTest : public GameFolderTest {
protected:
    // touchLevel is BuildForTouchPlatform.
    void makeGame(int touchLevel) {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
                    "BuildForTouchPlatform=" +
                        std::to_string(touchLevel) +
                        "\r\nBuildFontsTexturesExtensions=png\r\nBuildTexturesExt=png\r\n"
                        "BuildTouchTooltipOffsetX=-30\r\nBuildTouchTooltipOffsetY=-60\r\ntaken_offset_y=-30\r\n"
                        "inventory_item_size=32\r\ninventory_slot_width=40\r\ninventory_visible_items=4\r\n",
                    "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/pointers\r\n"
                    "data/_interface/inventory\r\ndata/_interface/hud\r\ndata/startup\r\ndata/item_letter\r\n");
        file("data/_interface/game.script",
             "init {\n  set #force_inventory 1\n}\n"
             "fun on_object_taken %pressed {\n  flog \"result.txt\" taken %pressed\n}\n"
             "fun on_object_untaken %flag {\n  flog \"result.txt\" untaken %flag\n}\n"
             "fun on_object_take_selected %object {\n  flog \"result.txt\" selected\n}\n"
             "fun on_object_take_dragging %object {\n  flog \"result.txt\" dragging\n}\n"
             "fun on_long_press {\n  flog \"result.txt\" long_press\n}\n");
        scene("_interface/gui_images", R"({"elements": {"hud_tooltip_back": {"I": ["back.png"], "D": [64, 14]}}})",
              "");
        scene("_interface/pointers",
              R"({"elements": {"pointer_touch": {"I": ["touch.png"], "D": [8, 8], "Z": 1},
                 "pointer_touch_pressed": {"I": ["pressed.png"], "D": [8, 8], "Z": 1},
                 "pointer_click": {"I": ["click.png"], "D": [8, 8], "Z": 1}}})",
              "fun on_pointer_changed {\n  flog \"looks.txt\" #Current_pointer\n}\n");
        scene("_interface/inventory",
              R"({"elements": {"item_key": {"I": ["key.png"], "D": [32, 32]},
                 "item_letter": {"I": ["letter.png"], "D": [32, 32]}}})",
              "action take_key hand $item_key ? {\n  do {\n    take ^item_key\n  }\n}\n"
              "action read_letter hand $item_letter ? {\n  do {\n    flog \"result.txt\" letter\n"
              "    take ^item_letter\n  }\n}\n"
              "init {\n  set ^item_key.Total_count 1\n  set ^item_letter.Total_count 1\n"
              "  set ^item_key.item_click_task @take_key\n  set ^item_letter.item_click_task @read_letter\n"
              "  set ^item_key.tooltip_text \"Old key\"\n}\n");
        scene("_interface/hud",
              R"({"elements": {"inventory_items": {"I": ["bar.png"], "D": [200, 44], "Y": 98, "Z": 10},
                 "painter": {"D": [1, 1], "Z": 1}}})",
              "fun draw_items %opacity {\n  render_inventory\n}\n"
              "init {\n  set $painter.Renderer &draw_items\n}\n");
        // The targets come first: a carried element is under the finger
        // that drops it.
        scene("startup",
              R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 20},
                 "button": {"I": ["button.png"], "D": [30, 30], "X": -100, "Y": -60, "Z": 5},
                 "stone": {"I": ["stone.png"], "D": [24, 24], "X": -30, "Y": -60, "Z": 5},
                 "gem": {"I": ["gem.png"], "D": [24, 24], "X": 110, "Y": -60, "Z": 5},
                 "door": {"I": ["door.png"], "D": [40, 40], "X": -100, "Y": 20, "Z": 5},
                 "lamp": {"I": ["lamp.png"], "D": [30, 30], "Y": 20, "Z": 5},
                 "altar": {"I": ["altar.png"], "D": [40, 40], "X": 100, "Y": 20, "Z": 5}}})",
              "def #Is_serializable 1\n"
              "task place_stone hand $altar $stone {\n  do {\n    flog \"result.txt\" altar\n    untake\n"
              "    hide $stone\n    complete\n  }\n}\n"
              "task open_door hand $door ^item_key {\n  do {\n    flog \"result.txt\" door\n    use\n    complete\n"
              "    enable @leave\n  }\n}\n"
              "task leave hand $door ? {\n  do {\n    complete\n    quit\n  }\n}\n"
              "action press_button hand $button ? {\n  do {\n    flog \"result.txt\" button\n  }\n}\n"
              "action light hand $lamp ? {\n  do {\n    flog \"result.txt\" lamp\n  }\n"
              "  fun .on_hover_begin {\n    flog \"result.txt\" hover_begin\n  }\n"
              "  fun .on_hover_end {\n    flog \"result.txt\" hover_end\n  }\n}\n"
              "action grab_stone hand $stone ? {\n  do on press {\n    if ##Taken_object <> $stone {\n"
              "      take $stone\n    }\n  }\n}\n"
              "action grab_gem hand $gem ? {\n  do on drag {\n    take $gem\n    disable\n  }\n}\n"
              "init {\n  pick_item ^item_key\n  pick_item ^item_letter\n  enable @place_stone\n  enable @open_door\n"
              "  set @open_door.blocker @place_stone\n  enable @press_button\n  enable @light\n"
              "  enable @grab_stone\n  enable @grab_gem\n}\n");
        scene("item_letter", R"({"elements": {"page": {"I": ["page.png"], "D": [200, 160]}}})", "");

        image("data/_interface/gui_images/back.png", "rgb(60,40,30)");
        image("data/_interface/pointers/touch.png", "white");
        image("data/_interface/pointers/pressed.png", "rgb(255,0,0)");
        image("data/_interface/pointers/click.png", "rgb(0,0,255)");
        image("data/_interface/inventory/key.png", "rgb(230,120,40)");
        image("data/_interface/inventory/letter.png", "rgb(240,240,230)");
        image("data/_interface/hud/bar.png", "rgb(30,40,90)");
        image("data/startup/bg.png", "rgb(30,70,40)");
        for (const char* thing : {"button", "stone", "gem", "door", "lamp", "altar"})
            image(std::string("data/startup/") + thing + ".png", "rgb(150,150,160)");
        image("data/item_letter/page.png", "rgb(250,245,230)");
        std::filesystem::path fonts = sourceDir() / "games/demo/data/_interface/fonts";
        std::filesystem::create_directories(game / "data/_interface/fonts");
        for (const auto& entry : std::filesystem::directory_iterator(fonts))
            std::filesystem::copy_file(entry.path(), game / "data/_interface/fonts" / entry.path().filename());
        // This game's own per-user folder, for what it writes there.
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1); }

    // The lines the game wrote to a file of its player's folder.
    std::vector<std::string> written(const std::string& name) {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            if (entry.path().filename() != name)
                continue;
            std::istringstream text(readFile(entry.path()));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line.substr(0, line.find_last_not_of("\r ") + 1));
        }
        return lines;
    }

    TempDir home;
};

} // namespace glint::test
