// The inventory in the headless player: things found in a room fly into the
// panel at the bottom, a key is taken from the panel, carried with its
// tooltip and used on a chest.
#include "game/inventory_game.h"
#include "support/image_compare.h"

#include <filesystem>

using namespace glint::test;

namespace {

using InventoryPlayTest = InventoryGameTest;

TEST_F(InventoryPlayTest, ThingsAreFoundCarriedFromThePanelAndUsed) {
    // One tick per frame; the room has faded in by frame 70. Items glow
    // into the panel over 50 ticks.
    CommandResult result = play(270,
                                "80 click 60 80\n"    // the coin: three of them
                                "85 click 160 60\n"   // the key
                                "90 click 260 80\n"   // the note: the letter, with its close-up
                                "150 click 140 218\n" // the key in the panel: taken
                                "160 move 150 120\n"  // carried towards the chest, with its tooltip
                                "220 click 220 160\n" // used on the chest: it opens, the key is gone
                                "265 quit\n",
                                {{145, "found"}, {215, "carried"}, {260, "used"}});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* name : {"found", "carried", "used"})
        expectPngMatches(readFile(shot(name)), expected(std::string("inventory_") + name));
}

// An item under the pointer sparkles with the hover systems of the
// "particles" scene, behind and in front of it.
class HoverParticlesTest : public InventoryPlayTest {
protected:
    void SetUp() override {
        InventoryPlayTest::SetUp();
        file("data/scenes.cfg", "data/_interface/loading\r\ndata/_interface/gui_images\r\ndata/_interface/inventory\r\n"
                                "data/_interface/hud\r\ndata/_interface/particles\r\ndata/startup\r\ndata/item_letter\r\n");
        scene("_interface/particles", R"({"elements": {"ps_inventory_hover": {}, "ps_inventory_hover_front": {}}})", "");
        file("data/_interface/particles/inventory_hover.particles",
             "I glow.png\r\nE 20\r\nC 1\r\nH 1\r\nS 22 16\r\nT 22 16\r\nL 0.6\r\nX 12\r\nO A\r\nB 0\r\n");
        file("data/_interface/particles/inventory_hover_front.particles",
             "I glow.png\r\nE 10\r\nC 1\r\nS 14\r\nT 14\r\nD 270\r\nV 30\r\nL 0.8\r\nX 5\r\nO A\r\nR 255\r\nG 255\r\n"
             "B 255\r\n");
        disc("data/_interface/particles/glow.png", "rgb(255,255,160)");
    }
};

TEST_F(HoverParticlesTest, AHoveredItemSparkles) {
    // The coin is found, then the key, whose click task makes it hoverable
    // in the panel.
    CommandResult result = play(200, "80 click 60 80\n85 click 160 60\n140 move 140 218\n195 quit\n", {{190, "hover"}});
    ASSERT_EQ(result.status, 0) << result.err;
    expectPngMatches(readFile(shot("hover")), expected("inventory_hover_particles"));
}

// The items are known to the scripts as ^name and the inventory commands
// compile without complaint.
TEST_F(InventoryPlayTest, TheGameChecksClean) {
    CommandResult result = runCommand(shellQuote(playerPath()) + " check " + shellQuote(game.str()));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(": 0 errors"), std::string::npos) << result.out;
}

// Items are combined in an item's close-up: the letter opens from the
// panel, and the key, taken from the panel meanwhile, is used on its page
// there. A use task on the letter in the panel itself would never run,
// since a click there with the key in the hand puts the key back: glint
// check says so where it is declared.
class CombiningTest : public InventoryPlayTest {
protected:
    void SetUp() override {
        InventoryPlayTest::SetUp();
        file("data/_interface/inventory/inventory.script",
             "action take_key hand $item_key ? {\n  do {\n    take ^item_key\n  }\n}\n"
             "action read_letter hand $item_letter ? {\n  do {\n    open +item_letter\n  }\n}\n"
             "init {\n  set ^item_key.Total_count 1\n  set ^item_letter.Total_count 1\n"
             "  set ^item_key.item_click_task @take_key\n  set ^item_letter.item_click_task @read_letter\n}\n");
        file("data/item_letter/item_letter.script",
             "def #Is_serializable 1\ntask seal use $page ^item_key {\n  do {\n    use\n    hide $page\n  }\n}\n"
             "init {\n  enable @seal\n}\n");
    }
};

TEST_F(CombiningTest, ItemsAreCombinedInAnItemsCloseUp) {
    CommandResult result = play(300,
                                "85 click 160 60\n"   // the key: first in the panel
                                "90 click 260 80\n"   // the note: the letter, second
                                "150 click 140 218\n" // the letter in the panel: its close-up opens
                                "220 click 100 218\n" // the key taken from the panel
                                "240 click 160 120\n" // used on the page
                                "295 quit\n",
                                {{235, "carried"}, {290, "sealed"}});
    ASSERT_EQ(result.status, 0) << result.err;
    const uint32_t page = 0xFAF5E6;
    EXPECT_TRUE(channelsNear(pngPixel(readFile(shot("carried")), 160, 90), page, 8)) << "the close-up shows the page";
    EXPECT_FALSE(channelsNear(pngPixel(readFile(shot("sealed")), 160, 90), page, 40)) << "the key was used on it";
}

TEST_F(CombiningTest, AUseTaskOnAnItemInThePanelIsReported) {
    file("data/_interface/inventory/inventory.script",
         readFile(game / "data/_interface/inventory/inventory.script") +
             "task seal_letter use $item_letter ^item_key {\n  do {\n    use\n  }\n}\n");
    CommandResult result = runCommand(shellQuote(playerPath()) + " check " + shellQuote(game.str()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "data/_interface/inventory/inventory.script:17: warning: task seal_letter never runs: "
                          "$item_letter is an item in the inventory panel, where a click with an item in the hand "
                          "puts that item back; use ^item_key on an element of the item's close-up, the scene "
                          "item_letter, instead\n"
                          "checked 7 scenes: 0 errors\n");
}

} // namespace
