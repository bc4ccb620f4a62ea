// The mistakes a new author makes, each put into a copy of the sample game:
// glint check reports every one with the file and the line where it was
// made, and what only shows while the game runs is traced with its place.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace glint::test;

namespace {

struct Mistake {
    const char* name;
    const char* file;    // in the game folder
    const char* written; // the sample's text
    const char* made;    // what the author wrote instead
    // The line glint check prints; "@" stands for the number of the first
    // line of the changed file that holds at (or made, when at is empty).
    const char* reported;
    const char* at = "";
};

void PrintTo(const Mistake& m, std::ostream* out) { *out << m.name; }

// The sample game copied into a fresh folder, with one text replaced.
class SampleCopy {
public:
    SampleCopy() { std::filesystem::copy(sourceDir() / "games" / "demo", dir_.path(), copyOptions); }

    std::string change(const std::string& file, const std::string& written, const std::string& made) {
        std::string text = readFile(dir_ / file);
        size_t at = text.find(written);
        if (at == std::string::npos)
            return "";
        text.replace(at, written.size(), made);
        writeFile(dir_ / file, text);
        return text;
    }
    std::string str() const { return dir_.str(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    static constexpr auto copyOptions = std::filesystem::copy_options::recursive;
    TempDir dir_;
};

int lineOf(const std::string& text, const std::string& needle) {
    size_t at = text.find(needle);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

CommandResult check(const SampleCopy& game, const char* options = "") {
    return runCommand(shellQuote(playerPath()) + " check " + shellQuote(game.str()) + options);
}

class AuthorMistake : public ::testing::TestWithParam<Mistake> {};

TEST_P(AuthorMistake, IsReportedWhereItWasMade) {
    const Mistake& m = GetParam();
    SampleCopy game;
    std::string text = game.change(m.file, m.written, m.made);
    ASSERT_FALSE(text.empty()) << m.file << " no longer holds: " << m.written;
    int line = lineOf(text, *m.at ? m.at : m.made);
    ASSERT_GT(line, 0);
    std::string reported = m.reported;
    reported.replace(reported.find('@'), 1, std::to_string(line));
    CommandResult result = check(game, " --strict");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(reported + "\n"), std::string::npos) << "wanted: " << reported << "\n" << result.out;
}

const Mistake kMistakes[] = {
    // A scene file that is not JSON: the room would stay black.
    {"SceneFileNotJson", "data/rooms/study/_study.scene", "\"Z\": 100},", "\"Z\": 100}",
     "data/rooms/study/_study.scene:@: error: column 5: Missing a comma or '}' after an object member. The scene "
     "study is not valid JSON and stays empty",
     "\"door\": {"},
    // Names that name nothing.
    {"ElementNamedWrong", "data/rooms/study/study.script", "    hide $door\n", "    hide $dor\n",
     "data/rooms/study/study.script:@: error: element $dor is not in scene study"},
    {"SceneNamedWrong", "data/startup/startup.script", "goto +intro", "goto +intr",
     "data/startup/startup.script:@: error: scene +intr is no scene of data/scenes.cfg"},
    {"PortalToNoScene", "data/rooms/study/study.script", "goto_scene +lamp_room", "goto_scene +lamp_rom",
     "data/rooms/study/study.script:@: error: scene +lamp_rom is no scene of data/scenes.cfg"},
    {"TaskNamedWrong", "data/rooms/study/study.script", "  enable @knock\n", "  enable @knok\n",
     "data/rooms/study/study.script:@: error: Task not defined: study:knok"},
    {"SoundNamedWrong", "data/rooms/study/study.script", "sound *game:door", "sound *game:dor",
     "data/rooms/study/study.script:@: error: sound *dor is in no sound list of game"},
    {"ItemNamedWrong", "data/rooms/study/zz_desk/zz_desk.script", "set $key.item ^item_key",
     "set $key.item ^item_kye", "data/rooms/study/zz_desk/zz_desk.script:@: error: item ^item_kye is no item of the "
                                "inventory scene"},
    {"GroupNamedWrong", "data/startup/sub_profiles/sub_profiles.script", "  hide ~name_field\n",
     "  hide ~name_feld\n",
     "data/startup/sub_profiles/sub_profiles.script:@: error: group ~name_feld is not in scene sub_profiles"},
    {"FunctionNamedWrong", "data/startup/sub_profiles/sub_profiles.script", "    call &refresh\n  }\n}",
     "    call &refrsh\n  }\n}",
     "data/startup/sub_profiles/sub_profiles.script:@: error: Function not defined: sub_profiles:refrsh"},
    {"SceneKeyNamedWrong", "data/rooms/study/_study.scene", "\"D\": [96, 72]", "\"Dd\": [96, 72]",
     "data/rooms/study/_study.scene:@: warning: unknown key \"Dd\" of element letter in scene study is ignored"},
    {"RegistryNamesNoFolder", "data/scenes.cfg", "data/rooms/cellar\n", "data/rooms/cellar\ndata/rooms/workshop\n",
     "data/scenes.cfg:@: error: no scene data/rooms/workshop: data/rooms/workshop/_workshop.scene is missing or empty",
     "data/rooms/workshop"},
    // Script compile errors, in the file and at the line they are in.
    {"BraceMissing", "data/rooms/study/study.script", "    open +sub_letter\n  }\n}\n", "    open +sub_letter\n  }\n",
     "data/rooms/study/study.script:@: error: Missing }: the block opened here is still open at the end of the file",
     "action read hand"},
    {"CommandMisspelt", "data/rooms/study/study.script", "  enable @search\n", "  enabel @search\n",
     "data/rooms/study/study.script:@: error: Function not defined: game:enabel (no command and no global function "
     "has that name)"},
    // A key a script hands to the game's say function, in each language.
    {"KeyMissingInEnglish", "data/rooms/study/study.script", "\"msg_door_locked\"", "\"msg_door_lockd\"",
     "data/rooms/study/study.script:@: error: key \"msg_door_lockd\" is missing from data/_localization.txt"},
    {"KeyMissingInGerman", "data/rooms/study/study.script", "\"msg_door_locked\"", "\"msg_door_lockd\"",
     "data/rooms/study/study.script:@: error: key \"msg_door_lockd\" is missing from data/_localization_de.txt"},
    // Two tasks on the door at once: the later one never runs.
    {"TaskNeverRuns", "data/rooms/study/study.script", "  enable @knock\n", "  enable @knock\n  enable @unlock\n",
     "data/rooms/study/study.script:@: warning: task unlock never runs while knock is enabled: both are on $door, and "
     "knock, declared first, takes every click, look and use of it; enable only one of them at a time",
     "task unlock use"},
    // A saved name in a scene that is not saved, told where it is set.
    {"SavedNameInUnsavedScene", "data/startup/startup.script", "  enable @continue\n",
     "  enable @continue\n  set #visits 1\n",
     "data/startup/startup.script:@: error: Global variable in non-serializable scene - #startup:visits: a lowercase "
     "name is saved, but the scene is not; write \"def #Is_serializable 1\" in the scene's script to save its "
     "variables, or begin the name with a capital letter to keep it out of saved games",
     "set #visits"},
    // A workroom without the HUD is, by the sample's rule, no part of a
    // saved game: every continue would bring its finds back.
    {"FindsInUnsavedScene", "data/rooms/cellar/ho/cellar_ho.script", "task find_first_match",
     "def #No_hud 1\ntask find_first_match",
     "data/rooms/cellar/ho/cellar_ho.script:@: warning: scene cellar_ho is not saved (it sets no Is_serializable): "
     "every continued game loses what the player completes there (find_first_match, find_second_match, "
     "find_third_match and 2 more); add the line \"def #Is_serializable 1\" at the top of "
     "data/rooms/cellar/ho/cellar_ho.script",
     "task find_first_match"},
};

INSTANTIATE_TEST_SUITE_P(Sample, AuthorMistake, ::testing::ValuesIn(kMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample game is the template authors copy: nothing in it to warn of,
// its icon for glint-tool ship included.
TEST(AuthorMistake, TheSampleGameHasNoWarnings) {
    SampleCopy game;
    writeFile(game / "data" / "icon.png", readFile(game / "data" / "_interface" / "splash" / "_developer.png"));
    CommandResult result = check(game, " --strict");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "checked 19 scenes: 0 errors\n");
}

// The renames of an update: each line that is no rename, or that leads to
// nothing the game has, is reported at its line, and a revision above the
// game's own is warned of once.
TEST(AuthorMistake, RenamesAreReportedWhereTheyWereMade) {
    SampleCopy game;
    writeFile(game / "data/renames.cfg", "; what the update renamed\n"
                                         "revision 2\n"
                                         "task cellar @shift = @push\n"
                                         "scene cellar hall\n"
                                         "element cellar $crate = $crate\n"
                                         "item key = ^item_key\n"
                                         "element cellar $crate = $barrel\n"
                                         "revision 3\n"
                                         "item ^item_kye = ^item_key\n");
    CommandResult result = check(game);
    EXPECT_EQ(result.status, 1);
    for (const char* reported :
         {"data/renames.cfg:3: error: the rename leads to task cellar @push, which this version of the game does not "
          "have",
          "data/renames.cfg:4: error: this line is not a rename: write scene OLD = NEW, element SCENE $OLD = $NEW, "
          "item ^OLD = ^NEW or task SCENE @OLD = @NEW",
          "data/renames.cfg:6: error: an item name is written with ^: key",
          "data/renames.cfg:7: error: element cellar $crate is renamed twice in revision 2 (first on line 5)",
          "data/renames.cfg:3: warning: revision 2 is above the game's BuildGameRevision (0): its renames apply to "
          "the saves this version writes",
          "data/renames.cfg:9: warning: revision 3 is above the game's BuildGameRevision (0): its renames apply to "
          "the saves this version writes"})
        EXPECT_NE(result.out.find(std::string(reported) + "\n"), std::string::npos) << reported << "\n" << result.out;
    EXPECT_EQ(result.out.find("data/renames.cfg:5:"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("data/renames.cfg:9: error"), std::string::npos) << result.out;
}

// What only goes wrong while the game runs: GLINT_TRACE names the file and
// line of the statement and the scene, and a broken scene file is in the
// player's log as well.
TEST(AuthorMistake, RunTimeErrorsAreTracedWithTheirPlace) {
    SampleCopy game;
    std::string script = game.change("data/rooms/study/study.script", "  music *m_cottage 2\n",
                                     "  music *m_cottage 2\n  set $letter.name \"note\"\n");
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(game.change("data/rooms/sub_letter/_sub_letter.scene", "{", "{,").empty());
    TempDir home, out;
    // The walkthrough's start reaches the study.
    std::string walkthrough = (sourceDir() / "games" / "demo" / "walkthrough.txt").string();
    CommandResult result = runCommand("cd " + shellQuote(out.str()) + " && GLINT_TRACE=1 XDG_DATA_HOME=" +
                                      shellQuote(home.str()) + " " + shellQuote(playerPath()) + " " +
                                      shellQuote(game.str()) + " --headless --frames 1100 --input " +
                                      shellQuote(walkthrough));
    EXPECT_EQ(result.status, 0) << result.err;
    std::string place = "data/rooms/study/study.script:" + std::to_string(lineOf(script, "set $letter.name"));
    EXPECT_NE(result.err.find(place + ": ERROR in script study: Invalid property name\n"), std::string::npos)
        << result.err;
    const std::string scene = "data/rooms/sub_letter/_sub_letter.scene";
    EXPECT_NE(result.err.find(scene + ":1: ERROR: column 2: Missing a name for object member."), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Scene: " + scene + " line 1, column 2:"), std::string::npos) << result.err;
}

} // namespace
