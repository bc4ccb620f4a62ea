#include "app/check/game_check.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>

using namespace glint;
using namespace glint::test;

namespace {

std::string check(const std::string& folder) { return shellQuote(playerPath()) + " check " + shellQuote(folder); }

// The sample game has no errors; warnings are allowed there.
TEST(Check, TheDemoGameIsClean) {
    CommandResult result = runCommand(check((sourceDir() / "games" / "demo").string()));
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The sample game grows; whatever its number of scenes, none has errors.
    EXPECT_NE(result.out.find(" scenes: 0 errors\n"), std::string::npos) << result.out;
}

// tests/app/check/lint_game has one fault of each kind: an image the scene names
// and the game lacks, a key that the French table lacks (in a scene and in
// a script), a sign whose French text needs two lines in a box of one, and
// an image nothing uses.
TEST(Check, TheLintReportsEachKindOfFindingAtItsLine) {
    const std::string expected =
        "data/hall/_hall.scene:4: error: missing image data/hall/lamp.png\n"
        "data/hall/_hall.scene:6: error: key \"title_text\" is missing from data/_localization_fr.txt\n"
        "data/hall/hall.script:2: error: key \"farewell\" is missing from data/_localization_fr.txt\n"
        "data/hall/_hall.scene:5: error: text \"sign_text\" of sign overflows its box with "
        "data/_localization_fr.txt: 170x40 in 200x20\n"
        "data/hall/old_door.png:1: warning: nothing uses this file\n"
        "checked 2 scenes: 4 errors\n";
    std::string game = (sourceDir() / "tests" / "app" / "check" / "lint_game").string();
    for (const char* option : {"", " --strict"}) {
        CommandResult result = runCommand(check(game) + option);
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_EQ(result.out, expected) << option;
    }
}

// A minimal game whose only finding is a warning.
void writeCleanGame(const TempDir& game) {
    writeFile(game / "data" / "game.cfg", "BuildScreenW=800\r\nBuildSupportMScene=1\r\n");
    writeFile(game / "data" / "scenes.cfg", "data/hall\r\n");
    writeFile(game / "data" / "_interface" / "_game.scene", "{}");
    writeFile(game / "data" / "hall" / "_hall.scene", "{}");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all.script", "");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all_post.script", "");
}

TEST(Check, WarningsFailOnlyWhenStrict) {
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "hall" / "notes.txt", "left over");
    // Read only when the script runs: its mention is what the lint sees.
    writeFile(game / "data" / "hall" / "list.txt", "a\r\nb\r\n");
    writeFile(game / "data" / "hall" / "hall.script", "fun load {\n  read_lines #lines[] \"data/hall/list.txt\"\n}\n");
    struct Case {
        const char* option;
        int status;
    } cases[] = {{"", 0}, {" --strict", 1}};
    for (const Case& c : cases) {
        CommandResult result = runCommand(check(game.str()) + c.option);
        EXPECT_EQ(result.status, c.status) << c.option;
        EXPECT_EQ(result.out, "data/hall/notes.txt:1: warning: nothing uses this file\n"
                              "checked 2 scenes: 0 errors\n")
            << c.option;
    }
}

// Texts that scripts put into elements are measured where the key and the
// element are written as constants: a text_key set directly, through a
// function of the game or of another scene, a text of get_local_text with
// its placeholder filled, a parameter's element in either branch of an if;
// each language's table in turn. A placeholder filled at run time counts
// as empty, and a key or element in a variable is not guessed at. The
// font's glyphs are 10 wide and 20 high: 20 characters fill a line.
TEST(Check, TextsThatScriptsSetAreMeasuredInEveryLanguage) {
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "game.cfg", "BuildScreenW=800\r\nBuildSupportMScene=1\r\nBuildSupportedLanguages=fr\r\n"
                                          "BuildFontsTexturesExtensions=png\r\n");
    writeFile(game / "data" / "scenes.cfg", "data/hall\r\ndata/tower\r\n");
    const std::filesystem::path fonts = sourceDir() / "tests/app/check/lint_game/data/_interface/fonts";
    for (const char* file : {"font_0.font", "_font_0_0.png"})
        writeFile(game / "data/_interface/fonts" / file, readFile(fonts / file));
    writeFile(game / "data" / "_localization.txt", "short\tHello\r\nlong\tWelcome to the keeper's house\r\n"
                                                   "french\tHi\r\nnamed\tPlayer: %\r\n");
    writeFile(game / "data" / "_localization_fr.txt",
              "short\tSalut\r\nlong\tBienvenue dans la maison du gardien\r\n"
              "french\tBienvenue dans la maison du gardien\r\nnamed\tJoueur: %\r\n");
    const char* box = R"({"T": [0, 11], "D": [200, 20]})";
    writeFile(game / "data" / "hall" / "_hall.scene", std::string("{\"elements\": {\"note\": ") + box +
                                                         ", \"label\": " + box + ", \"title\": " + box + "}}");
    writeFile(game / "data" / "tower" / "_tower.scene", std::string("{\"elements\": {\"banner\": ") + box + "}}");
    writeFile(game / "data" / "tower" / "tower.script", "fun show_banner %key {\n  set $banner.text_key %key\n}\n");
    writeFile(game / "data" / "_interface" / "game.script",
              "fun say %element %key {\n  set %element.text_key %key\n}\n");
    writeFile(game / "data" / "hall" / "hall.script",
              "fun pick %element %on {\n"
              "  set %text ?\n"
              "  if %on {\n    get_local_text %text \"long\"\n  }\n"
              "  else {\n    get_local_text %text \"short\"\n  }\n"
              "  set %element.text %text\n"
              "}\n"
              "init {\n"
              "  set $note.text_key \"long\"\n"                                 // 12
              "  say $label \"french\"\n"                                       // 13
              "  call &tower:show_banner \"long\"\n"                            // 14
              "  get_local_text %line \"named\" \"Bartholomew Montgomery\"\n"   // 15
              "  set $note.text %line\n"                                        // 16
              "  get_local_text %line \"named\" #Name\n"                        // 17
              "  set $label.text %line\n"                                       // 18
              "  call &pick $title 1\n"                                         // 19
              "  set %key #Key\n"                                               // 20
              "  set $label.text_key %key\n"                                    // 21
              "}\n");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string overflows[] = {
        "12: error: text \"long\" of note in scene hall overflows its box with data/_localization.txt: 140x40",
        "14: error: text \"long\" of banner in scene tower overflows its box with data/_localization.txt: 140x40",
        "16: error: text \"named\" of note in scene hall overflows its box with data/_localization.txt: 190x40",
        "19: error: text \"long\" of title in scene hall overflows its box with data/_localization.txt: 140x40",
        "12: error: text \"long\" of note in scene hall overflows its box with data/_localization_fr.txt: 170x40",
        "13: error: text \"french\" of label in scene hall overflows its box with data/_localization_fr.txt: 170x40",
        "14: error: text \"long\" of banner in scene tower overflows its box with data/_localization_fr.txt: 170x40",
        "16: error: text \"named\" of note in scene hall overflows its box with data/_localization_fr.txt: 190x40",
        "19: error: text \"long\" of title in scene hall overflows its box with data/_localization_fr.txt: 170x40"};
    std::string expected;
    for (const std::string& overflow : overflows) expected += "data/hall/hall.script:" + overflow + " in 200x20\n";
    EXPECT_EQ(result.out, expected + "checked 3 scenes: 9 errors\n");
}

// A particle system's image is named only inside its description, which
// the game reads when the element's scene opens.
TEST(Check, AParticleImageCountsAsUsed) {
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "hall" / "_hall.scene", "{\"elements\": {\"ps_glow\": {}}}");
    writeFile(game / "data" / "_interface" / "particles" / "glow.particles", "I glow.png 1\r\nE 5\r\n");
    writeFile(game / "data" / "_interface" / "particles" / "glow.png", "");
    CommandResult result = runCommand(check(game.str()) + " --strict");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "checked 2 scenes: 0 errors\n");
}

// A file for another language stands in for the file it is named after,
// a video's subtitles go with the video, and every language has its
// window title: none of them is left over.
TEST(Check, LanguageVariantsSubtitlesAndTitlesCountAsUsed) {
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "game.cfg", "BuildScreenW=800\r\nBuildSupportMScene=1\r\nBuildSupportedLanguages=de\r\n");
    writeFile(game / "data" / "_localization.txt", "hello\tHello\r\n");
    writeFile(game / "data" / "_localization_de.txt", "hello\tHallo\r\n");
    writeFile(game / "data" / "game_title_de.txt", "TitleCE=Die Halle\r\n");
    writeFile(game / "data" / "hall" / "_hall.scene", "{\"elements\": {\"movie_intro\": {}}}");
    writeFile(game / "data" / "hall" / "movie_intro.ogv", "");
    writeFile(game / "data" / "hall" / "movie_intro.srt", "");
    writeFile(game / "data" / "hall" / "list.txt", "a\r\n");
    writeFile(game / "data" / "hall" / "list_de.txt", "a\r\n");
    writeFile(game / "data" / "hall" / "hall.script", "fun load {\n  read_lines #lines[] \"data/hall/list.txt\"\n}\n");
    CommandResult result = runCommand(check(game.str()) + " --strict");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "checked 2 scenes: 0 errors\n");
}

// The sound list names its files; particle elements and movies name theirs
// by the element's name (ps_smoke_2 uses the system "smoke"); scripts name
// sounds of their scene's list; a text element names its font by number.
TEST(Check, ReportsMissingSoundsParticlesVideosAndFontsWhereTheyAreNamed) {
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "hall" / "_hall.scene",
              "{\"elements\": {\n  \"ps_smoke_2\": {},\n  \"movie_intro\": {},\n"
              "  \"label\": {\"Tk\": \"hello\", \"T\": [3], \"D\": [100, 20]}\n}}");
    writeFile(game / "data" / "hall" / "_sounds" / "_sounds.cfg", "creak=1\r\nbell=1\r\n");
    writeFile(game / "data" / "hall" / "_sounds" / "bell.ogg", "");
    writeFile(game / "data" / "hall" / "hall.script", "fun ring {\n  sound *bell\n  sound *thunder\n}\n");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "data/hall/_hall.scene:2: error: missing particle file data/_interface/particles/smoke.particles\n"
              "data/hall/_hall.scene:3: error: missing video data/hall/movie_intro.ogv\n"
              "data/hall/_hall.scene:4: error: missing font data/_interface/fonts/font_3.font\n"
              "data/hall/_sounds/_sounds.cfg:1: error: missing sound data/hall/_sounds/creak.ogg\n"
              "data/hall/hall.script:3: error: sound *thunder is in no sound list of hall\n"
              "checked 2 scenes: 5 errors\n");
}

TEST(Check, ReportsScriptAndContentErrorsWithTheirTextsAndFails) {
    TempDir game;
    writeFile(game / "data" / "game.cfg", "BuildScreenW=800\r\nBuildSupportMScene=1\r\n");
    writeFile(game / "data" / "scenes.cfg", "data/hall\r\n");
    writeFile(game / "data" / "_interface" / "_game.scene", "{}");
    writeFile(game / "data" / "hall" / "_hall.scene", R"({"elements": {"bad name": {}}})");
    writeFile(game / "data" / "hall" / "hall.script", "fun open_door {\n  call_missing_thing\n}\n");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all.script", "");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all_post.script", "");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 1);
    // A call of an unknown word is a call of a global function that
    // nothing defines: told where the word is written.
    EXPECT_EQ(result.out, "data/hall/_hall.scene:1: error: Invalid object name $hall:bad name - character  \n"
                          "data/hall/hall.script:2: error: Function not defined: game:call_missing_thing (no command "
                          "and no global function has that name)\n"
                          "checked 2 scenes: 2 errors\n");
}

TEST(Check, ReportsErrorsOfLetterCodedScenes) {
    TempDir game;
    writeFile(game / "data" / "game.cfg", "BuildScreenW=800\r\n");
    writeFile(game / "data" / "scenes.cfg", "data/hall\r\n");
    writeFile(game / "data" / "_interface" / "_game.scene", "");
    writeFile(game / "data" / "hall" / "_hall.scene", "O bad name\n.\nO lamp\nX 20000\n.\n");
    writeFile(game / "data" / "hall" / "hall.script", "init {\n  set $lamp.alpha 1\n}\n");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all.script", "");
    writeFile(game / "data" / "_interface" / "_scripts" / "common_all_post.script", "");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "data/hall/_hall.scene:1: error: Invalid object name $hall:bad name - character  \n"
                          "data/hall/_hall.scene:4: error: Too much animation keys!\n"
                          "checked 2 scenes: 2 errors\n");
}

// Scenes no saved game holds, in a game of each scene form: the hall's
// finds and the gate that disables itself lose their progress at every
// continue; the cellar is saved, and so is the attic by its .sxcfg, the
// porch's portal keeps nothing of its own (the hall's task it enables is
// the hall's), and the menu is the game's interface.
struct SceneForm {
    const char* name;
    const char* config;
    const char* hall;
    const char* cellar;
    const char* porch;
    const char* gate;
    const char* attic;
    const char* menu;
};

void PrintTo(const SceneForm& form, std::ostream* out) { *out << form.name; }

class UnsavedScenes : public ::testing::TestWithParam<SceneForm> {};

TEST_P(UnsavedScenes, AreReportedAtTheirFirstTaskWithTheLineToAdd) {
    const SceneForm& form = GetParam();
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "game.cfg", form.config);
    writeFile(game / "data" / "scenes.cfg",
              "data/hall\r\ndata/cellar\r\ndata/porch\r\ndata/gate\r\ndata/attic\r\ndata/_interface/menu\r\n");
    const std::pair<const char*, const char*> scenes[] = {{"hall", form.hall},   {"cellar", form.cellar},
                                                          {"porch", form.porch}, {"gate", form.gate},
                                                          {"attic", form.attic}, {"_interface/menu", form.menu}};
    for (const auto& [folder, content] : scenes) {
        const std::string name = std::filesystem::path(folder).filename().string();
        writeFile(game / "data" / folder / ("_" + name + ".scene"), content);
    }
    writeFile(game / "data" / "hall" / "hall.script",
              "action look hand $coin ? {\n  do {\n  }\n}\n"
              "task find_coin hand $coin ? {\n  do {\n    hide $coin\n  }\n}\n"
              "task find_key hand $key ? {\n  do {\n    hide $key\n  }\n}\n");
    writeFile(game / "data" / "cellar" / "cellar.script",
              "def #Is_serializable 1\ntask find_lamp hand $lamp ? {\n  do {\n  }\n}\n");
    writeFile(game / "data" / "porch" / "porch.script",
              "action portal_hall hand $portal_hall ? {\n  do {\n    enable @hall:find_coin\n    goto +hall\n  }\n}\n");
    writeFile(game / "data" / "gate" / "gate.script",
              "def #Is_serializable 0\naction open_gate hand $gate ? {\n  do {\n    if 1 {\n      disable\n    }\n"
              "  }\n}\n");
    writeFile(game / "data" / "attic" / "attic.script", "task find_box hand $box ? {\n  do {\n  }\n}\n");
    writeFile(game / "data" / "attic" / "_attic.sxcfg", "#Is_serializable=1\r\n");
    writeFile(game / "data" / "_interface" / "menu" / "menu.script", "task press hand $button ? {\n  do {\n  }\n}\n");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "data/hall/hall.script:5: warning: scene hall is not saved (it sets no Is_serializable): every continued "
              "game loses what the player completes there (find_coin, find_key); add the line "
              "\"def #Is_serializable 1\" at the top of data/hall/hall.script\n"
              "data/gate/gate.script:2: warning: scene gate is not saved (its Is_serializable is 0): every continued "
              "game loses what the player completes there (open_gate); add the line \"def #Is_serializable 1\" at "
              "the top of data/gate/gate.script\n"
              "checked 7 scenes: 0 errors\n");
}

INSTANTIATE_TEST_SUITE_P(
    Check, UnsavedScenes,
    ::testing::Values(SceneForm{"Json", "BuildScreenW=800\r\nBuildSupportMScene=1\r\n",
                                "{\"elements\": {\"coin\": {}, \"key\": {}}}", "{\"elements\": {\"lamp\": {}}}",
                                "{\"elements\": {\"portal_hall\": {}}}", "{\"elements\": {\"gate\": {}}}",
                                "{\"elements\": {\"box\": {}}}", "{\"elements\": {\"button\": {}}}"},
                      SceneForm{"LetterCoded", "BuildScreenW=800\r\n", "O coin\n.\nO key\n.\n", "O lamp\n.\n",
                                "O portal_hall\n.\n", "O gate\n.\n", "O box\n.\n", "O button\n.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An element that only another language has ("flag#de") is missing here
// on purpose: a warning, in either form of scene file, while a name that no
// language has stays an error.
struct VariantForm {
    const char* name;
    const char* config;
    const char* hall;
};

void PrintTo(const VariantForm& form, std::ostream* out) { *out << form.name; }

class LanguageVariants : public ::testing::TestWithParam<VariantForm> {};

TEST_P(LanguageVariants, AreWarnedOfAsMeantForAnotherLanguage) {
    const VariantForm& form = GetParam();
    TempDir game;
    writeCleanGame(game);
    writeFile(game / "data" / "game.cfg", form.config);
    writeFile(game / "data" / "hall" / "_hall.scene", form.hall);
    writeFile(game / "data" / "hall" / "hall.script", "init {\n  hide $flag\n  hide $flagpole\n}\n");
    CommandResult result = runCommand(check(game.str()));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "data/hall/hall.script:2: warning: element $flag is not in scene hall in this language\n"
                          "data/hall/hall.script:3: error: element $flagpole is not in scene hall\n"
                          "checked 2 scenes: 1 errors\n");
}

INSTANTIATE_TEST_SUITE_P(
    Check, LanguageVariants,
    ::testing::Values(VariantForm{"Json", "BuildScreenW=800\r\nBuildSupportMScene=1\r\nBuildSupportedLanguages=de\r\n",
                                  "{\"elements\": {\"flag#de\": {}}}"},
                      VariantForm{"LetterCoded", "BuildScreenW=800\r\nBuildSupportedLanguages=de\r\n",
                                  "O  flag#de\r\n.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Check, UsageAndMissingFolders) {
    EXPECT_EQ(runCommand(shellQuote(playerPath()) + " check").status, 2);
    EXPECT_EQ(runCommand(check("/nonexistent/game")).status, 2);
    EXPECT_EQ(runCommand(check(sourceDir().string()) + " --lenient").status, 2);
}

TEST(Check, WarningsAndTracesOfLoadsAreNoErrors) {
    EXPECT_TRUE(countsAsError("ERROR in script hall: Invalid command - x"));
    EXPECT_TRUE(countsAsError("[Localization] Duplicate localization key on line 3: a"));
    EXPECT_FALSE(countsAsError("WARNING: font 2 did not load completely"));
    EXPECT_FALSE(countsAsError("LOAD data/a.png"));
    EXPECT_FALSE(countsAsError("   called from hall:open_door"));
    EXPECT_FALSE(countsAsError(""));
}

} // namespace
