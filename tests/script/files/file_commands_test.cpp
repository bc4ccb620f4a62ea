// The scripts' file commands: where they may act (only below the game folder
// and the per-user folder), and what each writes and reads.
#include <filesystem>
#include <fstream>

#include "engine/resources/resource.h"
#include "script/values/array_object.h"
#include "script/files/file_commands.h"
#include "script/script_fixture.h"
#include "support/test_support.h"

using namespace glint;
using namespace glint::test;
namespace fs = std::filesystem;

namespace {

// A game folder and a per-user folder side by side, with a file beside
// them that no script may touch, and links from the game to each place.
struct Folders {
    TempDir root;
    // The game and user folders are two siblings under one temporary root.
    ScriptFolders folders{(root / "game").string(), (root / "user").string()};
    Folders() {
        fs::create_directories(root / "game/data");
        fs::create_directories(root / "user");
        fs::create_directories(root / "outside");
        writeFile(root / "victim.txt", "keep me");
        // out_link leads from the game to a folder outside both, user_link leads into the user
        // folder, and dangling points at a file that does not exist.
        fs::create_directory_symlink(root / "outside", root / "game/data/out_link");
        fs::create_directory_symlink(root / "user", root / "game/data/user_link");
        fs::create_symlink(root / "outside/new.txt", root / "game/data/dangling");
    }
};

struct PathCase {
    const char* name;
    bool fromUser;      // relative to the per-user folder (the log commands)
    const char* path;   // "{root}" stands for the folders' parent
    const char* result; // below {root}; empty when refused
};

// Lets googletest print a case by its name.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Replaces the first {root} only; 6 is the length of {root}.
std::string filled(std::string text, const std::string& root) {
    size_t at = text.find("{root}");
    return at == std::string::npos ? text : text.replace(at, 6, root);
}

class ConfinedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ConfinedPath, LeadsOnlyBelowTheGameOrTheUserFolder) {
    Folders f;
    const PathCase& c = GetParam();
    std::string root = f.root.str();
    // An empty result stands for a refused path, and confinedPath is expected to return an empty
    // string then.
    std::string expected = *c.result ? root + "/" + c.result : "";
    EXPECT_EQ(confinedPath(f.folders, c.fromUser ? f.folders.user : f.folders.game, filled(c.path, root).c_str()),
              expected);
}

// Backslashes and dot parts are worked out before the check, and climbing out and back in is
// allowed. A path through user_link keeps its link form, not its target. Refused are: the folders
// themselves, paths that climb out, absolute, network or drive paths elsewhere, links out of the
// game, a dangling link, and a sibling such as game2 that only shares the prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfinedPath,
    ::testing::Values(PathCase{"InTheGame", false, "data/x.txt", "game/data/x.txt"},
                      PathCase{"BackslashesSeparate", false, "data\\sub\\x.txt", "game/data/sub/x.txt"},
                      PathCase{"DotsAreWorkedOut", false, "./data/../data/./x.txt", "game/data/x.txt"},
                      PathCase{"LogInTheUserFolder", true, "game.log", "user/game.log"},
                      PathCase{"OutAndBackIn", false, "../game/data/x.txt", "game/data/x.txt"},
                      PathCase{"FromTheGameIntoTheUserFolder", false, "../user/x.cfg", "user/x.cfg"},
                      PathCase{"AbsoluteInTheUserFolder", false, "{root}/user/x.cfg", "user/x.cfg"},
                      PathCase{"LinkIntoTheUserFolder", false, "data/user_link/x.cfg", "game/data/user_link/x.cfg"},
                      PathCase{"ClimbingOut", false, "../victim.txt", ""},
                      PathCase{"ClimbingOutOfTheUserFolder", true, "../victim.txt", ""},
                      PathCase{"ClimbingOutDeep", false, "data/../../../../etc/passwd", ""},
                      PathCase{"AbsoluteElsewhere", false, "/etc/passwd", ""},
                      PathCase{"AbsoluteBesideTheFolders", false, "{root}/victim.txt", ""},
                      PathCase{"NetworkShare", false, "\\\\server\\share\\x", ""},
                      PathCase{"DriveLetter", false, "C:/x.txt", ""},
                      PathCase{"TheFolderItself", false, "", ""},
                      PathCase{"TheUserFolderItself", false, "../user", ""},
                      PathCase{"LinkOutOfTheGame", false, "data/out_link/x.txt", ""},
                      PathCase{"DanglingLink", false, "data/dangling", ""},
                      PathCase{"SiblingWithTheSamePrefix", false, "../game2/x.txt", ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// A script system whose file commands act on the folders of Folders.
class FileCommands : public ScriptFixture {
protected:
    // The commands read texts through the resource layer, so it is started before they are
    // registered with these folders.
    FileCommands() {
        resourceInit(); // texts are read through the resource layer
        registerFileCommands(&f.folders);
    }
    // The destructor body runs before the member f is destroyed, so the commands are unregistered
    // while their folders still exist.
    ~FileCommands() override { registerFileCommands(nullptr); }
    fs::path game(const std::string& path) { return f.root / "game" / path; }
    fs::path user(const std::string& path) { return f.root / "user" / path; }
    std::vector<std::string> items(const char* name) {
        std::vector<std::string> out;
        // Empty slots of the array show as <empty>.
        for (Value* item : value(name).as<ArrayObject>()->items) out.push_back(item ? valueText(*item) : "<empty>");
        return out;
    }

    Folders f;
};

TEST_F(FileCommands, LinesRoundTripWithCrLfAndEmptyLinesForNonTexts) {
    writeFile(game("data/three.txt"), "a\n\r\nb");
    // The slot holding 7 and the unset slot 3 are both written as empty lines, and lines end in CR
    // LF. Reading accepts LF and CR LF alike. Reading a missing file empties the array, dropping
    // the x already in #gone.
    load("init {\n"
         "  set #out[1] \"first\"\n  set #out[2] 7\n  set #out[4] \"last\"\n"
         "  write_lines #out[] \"data/lines.txt\"\n  read_lines #back[] \"data/lines.txt\"\n"
         "  read_lines #three[] \"data/three.txt\"\n"
         "  set #gone[1] \"x\"\n  read_lines #gone[] \"data/missing.txt\"\n"
         "}\n");
    EXPECT_EQ(readFile(game("data/lines.txt")), "first\r\n\r\n\r\nlast\r\n");
    EXPECT_EQ(items("back[]"), (std::vector<std::string>{"first", "", "", "last"}));
    EXPECT_EQ(items("three[]"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(items("gone[]").empty());
}

TEST_F(FileCommands, ReadLinesIsBoundedInLinesAndBytes) {
    std::ofstream(game("data/huge.txt")) << "a\n";
    // Growing the file to one byte past the limit makes a sparse file, so no real bytes need
    // writing. The read is refused and empties the array.
    fs::resize_file(game("data/huge.txt"), kMaxReadLinesBytes + 1); // sparse: no time to write
    load("init {\n  set #huge[1] \"x\"\n  read_lines #huge[] \"data/huge.txt\"\n}\n");
    EXPECT_TRUE(items("huge[]").empty());
    EXPECT_TRUE(traced("read_lines: 'data/huge.txt' is larger than")) << traceText();

    char text[] = "a\nb\nc\n";
    ArrayObject array(intern("lines[]"), &scene.scope, 0);
    // With a limit of 2, the three lines overflow: two are appended and the call returns false.
    EXPECT_FALSE(appendTextLines(text, array, 2));
    EXPECT_EQ(array.count(), 2);
}

TEST_F(FileCommands, ConfigurationKeysRoundTrip) {
    load("init {\n"
         "  write_cfg \"data/saves/progress.cfg\" level \"3\"\n  write_cfg \"data/saves/progress.cfg\" name \"Anna\"\n"
         "  write_cfg \"data/saves/progress.cfg\" level \"4\"\n  write_cfg \"data/saves/progress.cfg\" name \"\"\n"
         "  read_cfg #level \"data/saves/progress.cfg\" level\n  read_cfg #name \"data/saves/progress.cfg\" name\n"
         "  set #nokey 1\n  read_cfg #nokey \"data/saves/progress.cfg\" 5\n"
         "  write_cfg \"data/saves/progress.cfg\" count 5\n"
         "}\n");
    // The removed key leaves an empty line, which the next rewrite drops.
    EXPECT_EQ(readFile(game("data/saves/progress.cfg")), "level=4\r\n\r\n");
    EXPECT_EQ(text("level"), "4");
    // Reading the removed key gives an empty text, not nothing, while a key that is not in the
    // file overwrites #nokey with nothing.
    ASSERT_TRUE(value("name").isString());
    EXPECT_EQ(text("name"), "");
    EXPECT_TRUE(value("nokey").isNone());
}

// The side file of a replacement cannot be made (a folder holds its name):
// the old content stays whole.
TEST_F(FileCommands, AWriteThatCannotFinishKeepsTheOldFile) {
    writeFile(game("data/list.txt"), "old\r\n");
    writeFile(game("data/keys.cfg"), "level=1\r\n");
    // Each target gets a folder named target.part in the place of its side file.
    fs::create_directories(game("data/list.txt.part"));
    fs::create_directories(game("data/keys.cfg.part"));
    load("init {\n"
         "  set #out[1] \"new\"\n  write_lines #out[] \"data/list.txt\"\n"
         "  write_cfg \"data/keys.cfg\" level \"2\"\n"
         "}\n");
    EXPECT_EQ(readFile(game("data/list.txt")), "old\r\n");
    EXPECT_EQ(readFile(game("data/keys.cfg")), "level=1\r\n");
}

// A game cannot make a write land elsewhere through its side files: a link
// in the side file's place is replaced, never written through, and a
// leftover side file is not reused.
TEST_F(FileCommands, SideFilesFollowNoLinkAndReuseNoFile) {
    // Both links point at victim.txt, so a write that followed them would change it.
    fs::create_symlink(f.root / "victim.txt", game("data/notes.txt.part"));
    fs::create_symlink(f.root / "victim.txt", game("data/keys.cfg.part"));
    // This side file is longer than the new content, so reusing it would leave its tail in
    // old.txt.
    writeFile(game("data/old.txt.part"), "left over by a crash, and longer than the new content");
    load("init {\n"
         "  set #out[1] \"new\"\n  write_lines #out[] \"data/notes.txt\"\n  write_lines #out[] \"data/old.txt\"\n"
         "  write_cfg \"data/keys.cfg\" level \"2\"\n"
         "}\n");
    EXPECT_EQ(readFile(f.root / "victim.txt"), "keep me");
    EXPECT_EQ(readFile(game("data/notes.txt")), "new\r\n");
    EXPECT_EQ(readFile(game("data/old.txt")), "new\r\n");
    EXPECT_EQ(readFile(game("data/keys.cfg")), "level=2\r\n");
    // After the replacement no side file or link is left behind.
    EXPECT_FALSE(fs::exists(game("data/notes.txt.part")) || fs::is_symlink(game("data/notes.txt.part")));
}

// A key or value with "=" or a line break would write keys the script never
// named: such a call is refused with a script error.
TEST_F(FileCommands, WriteCfgRefusesKeysAndValuesThatWouldAddLines) {
    writeFile(game("data/keys.cfg"), "level=1\r\n");
    load("init {\n"
         "  write_cfg \"data/keys.cfg\" \"level=9\" \"x\"\n"
         "  set #lines \"Anna.level=9\"\n  set_char #lines 5 10\n  write_cfg \"data/keys.cfg\" name #lines\n"
         "  set #key \"a.level\"\n  set_char #key 2 13\n  write_cfg \"data/keys.cfg\" #key \"9\"\n"
         "  write_cfg \"data/keys.cfg\" note \"a=b\"\n"
         "}\n");
    EXPECT_EQ(readFile(game("data/keys.cfg")), "level=1\r\n");
    EXPECT_EQ(tracedCount("write_cfg: "), 4) << traceText();
}

TEST_F(FileCommands, LogsLiveInTheUserFolder) {
    // fcreatelog starts the log over, dropping old line. flog writes 12.5 as 12.50, and with no
    // words it writes an empty line. Log names are taken below the user folder.
    writeFile(user("game.log"), "old line\n");
    load("init {\n"
         "  fcreatelog \"game.log\"\n  flog \"game.log\" score 12.5\n  flog \"game.log\"\n"
         "  fcreatelog \"gone.log\"\n  fdeletelog \"gone.log\"\n"
         "}\n");
    EXPECT_EQ(readFile(user("game.log")), "score 12.50\n\n");
    EXPECT_FALSE(fs::exists(user("gone.log")));
}

TEST_F(FileCommands, TouchMakesTheFolderAndKeepsContentDeleteRemovesFilesOnly) {
    writeFile(game("data/kept.txt"), "content");
    fs::create_directories(game("data/folder"));
    // ftouch makes the missing folder new and leaves kept.txt as it was; fdelete removes the file
    // doomed but not the folder.
    load("init {\n"
         "  ftouch \"data/new/marker\"\n  ftouch \"data/kept.txt\"\n"
         "  ftouch \"data/doomed\"\n  fdelete \"data/doomed\"\n  fdelete \"data/folder\"\n"
         "}\n");
    EXPECT_TRUE(fs::is_regular_file(game("data/new/marker")));
    EXPECT_EQ(readFile(game("data/kept.txt")), "content");
    EXPECT_FALSE(fs::exists(game("data/doomed")));
    EXPECT_TRUE(fs::is_directory(game("data/folder")));
}

// Every command refuses a place outside both folders with a script error
// and leaves the file there alone.
TEST_F(FileCommands, PlacesOutsideBothFoldersAreRefused) {
    std::string victim = (f.root / "victim.txt").string();
    writeFile(f.root / "outside/secret.cfg", "key=secret\r\nline\r\n");
    // Ten file commands, each aimed outside: by climbing out, by an absolute path, through
    // out_link, or through the dangling link, which would otherwise create outside/new.txt. The
    // refused read_lines and read_cfg still empty #out[] and #secret.
    load("init {\n"
         "  ftouch \"../touched\"\n  fdelete \"" + victim + "\"\n  fdeletelog \"../victim.txt\"\n"
         "  fcreatelog \"../victim.txt\"\n  flog \"../victim.txt\" more\n"
         "  set #out[1] \"x\"\n  write_lines #out[] \"../victim.txt\"\n"
         "  read_lines #out[] \"data/out_link/secret.cfg\"\n"
         "  read_cfg #secret \"../outside/secret.cfg\" key\n"
         "  write_cfg \"data/out_link/secret.cfg\" key other\n  write_cfg \"data/dangling\" key other\n"
         "}\n");
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(fs::exists(f.root / "touched"));
    EXPECT_EQ(readFile(f.root / "outside/secret.cfg"), "key=secret\r\nline\r\n");
    EXPECT_FALSE(fs::exists(f.root / "outside/new.txt"));
    EXPECT_TRUE(items("out[]").empty());
    EXPECT_EQ(text("secret"), "");
    // One error for each of the ten commands.
    EXPECT_EQ(tracedCount("is outside the game folder and the user folder"), 10) << traceText();
    EXPECT_TRUE(traced("fdelete: '" + victim + "' is outside")) << traceText();
}

} // namespace
