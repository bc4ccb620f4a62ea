#include "support/image_compare.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>
#include <vector>

using namespace glint::test;
namespace fs = std::filesystem;

namespace {

CommandResult ship(const std::string& arguments) { return runCommand(shellQuote(toolPath()) + " ship " + arguments); }

// Frame 150 at 100 ms a frame shows the loading screen's end: images,
// fonts and texts all come from the archive.
const char* const kHeadlessRun = " --headless --frame-ms 100 --frames 160 --shot 150:";

std::string line(const std::string& text, const std::string& start) {
    size_t at = text.find("\n" + start);
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The command line a desktop starts for an entry's Exec value: the value's
// escapes undone, split into arguments (a quoted one with its own
// escapes), %k the entry's file and %% a percent sign.
std::vector<std::string> execArguments(const std::string& exec, const std::string& entryFile) {
    std::string value;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '\\' || i + 1 == exec.size()) {
            value += exec[i];
            continue;
        }
        const char escaped = exec[++i];
        value += escaped == 's' ? ' ' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    std::vector<std::string> arguments;
    for (size_t i = 0; i < value.size();) {
        if (value[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        bool quoted = false;
        for (; i < value.size() && (quoted || value[i] != ' '); ++i) {
            if (value[i] == '"')
                quoted = !quoted;
            else if (quoted && value[i] == '\\' && i + 1 < value.size())
                argument += value[++i];
            else if (value[i] == '%' && i + 1 < value.size())
                argument += value[++i] == 'k' ? entryFile : value[i] == '%' ? "%" : "";
            else
                argument += value[i];
        }
        arguments.push_back(argument);
    }
    return arguments;
}

// Starts an entry's Exec as a desktop does, with a player in the folder
// that only writes down the folder it was given.
std::string launchedFolder(const fs::path& folder, const std::string& exec, const fs::path& entryFile) {
    fs::path player = folder / "glint", real = folder / "glint.real", told = folder / "told.txt";
    fs::rename(player, real);
    writeFile(player, "#!/bin/sh\nprintf '%s' \"$1\" >\"$(dirname \"$0\")/told.txt\"\n");
    fs::permissions(player, fs::perms(0755));
    std::string command = "cd / &&";
    for (const std::string& argument : execArguments(exec, entryFile.string())) command += " " + shellQuote(argument);
    CommandResult ran = runCommand(command);
    fs::rename(real, player);
    std::string folderTold = fs::exists(told) ? readFile(told) : "(not started: " + ran.err + ")";
    fs::remove(told);
    return folderTold;
}

// The folder is moved as a player would get it, through the tarball, and
// started from yet another folder: its desktop entry, which holds no path
// of the folder it was made in, starts the game in its new place, and so
// does the menu entry that the launcher installs there.
TEST(Ship, TheShippedSampleGameRunsLikeTheLooseOneFromAnotherFolder) {
    TempDir dir;
    fs::path out = dir / "The Game", moved = dir / "moved 'here' $HOME", elsewhere = dir / "elsewhere";
    fs::path demo = sourceDir() / "games" / "demo";
    CommandResult made = ship(shellQuote(demo.string()) + " " + shellQuote(out.string()) + " --encrypt --tar");
    ASSERT_EQ(made.status, 0) << made.err;

    std::string desktop = readFile(out / "game.desktop");
    EXPECT_EQ(line(desktop, "Name="), "Name=Glint: The Keeper's Lighthouse Collector's Edition");
    EXPECT_EQ(desktop.find(dir.str()), std::string::npos) << desktop;
    std::string readme = readFile(out / "README.txt");
    for (const char* package : {"libsdl2-2.0-0", "libpng16-16", "libvorbisfile3", "libtheora0", "libcurl4", "libgl1"})
        EXPECT_NE(readme.find(" " + std::string(package)), std::string::npos) << package << " missing in\n" << readme;
    std::string pak = readFile(out / "data.pak");
    ASSERT_GT(pak.size(), 8u);
    EXPECT_EQ(pak[6] & 1, 1) << "the first entry is enciphered";

    fs::create_directories(moved);
    fs::create_directories(elsewhere);
    CommandResult unpacked = runCommand("tar -xzf " + shellQuote(dir.str() + "/The Game.tar.gz") + " -C " +
                                        shellQuote(moved.string()));
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    fs::remove_all(out); // nothing may lead back to the first folder
    fs::path game = moved / "The Game";
    EXPECT_EQ(launchedFolder(game, line(desktop, "Exec=").substr(5), game / "game.desktop"), game.string());

    // The menu entry follows the folder to its new place.
    CommandResult installed = runCommand("XDG_DATA_HOME=" + shellQuote(dir.str() + "/home0") + " " +
                                         shellQuote((game / "play").string()) + " --install-desktop");
    ASSERT_EQ(installed.status, 0) << installed.err;
    fs::path menu = dir / "home0/applications/glint-the-keepers-lighthouse-collectors-edition.desktop";
    std::string entry = readFile(menu);
    EXPECT_EQ(launchedFolder(game, line(entry, "Exec=").substr(5), menu), game.string());
    EXPECT_EQ(line(entry, "Path="), "Path=" + game.string());
    EXPECT_EQ(line(entry, "Icon="), "Icon=" + (game / "icon.png").string());
    EXPECT_EQ(line(entry, "Name="), line(desktop, "Name="));
    fs::path shipped = elsewhere / "shipped.png", loose = elsewhere / "loose.png";
    // Each run starts without options or profiles that another run left.
    CommandResult ran = runCommand("cd " + shellQuote(elsewhere.string()) + " && XDG_DATA_HOME=" +
                                   shellQuote(dir.str() + "/home1") + " " +
                                   shellQuote((game / "play").string()) + kHeadlessRun + "shipped.png");
    ASSERT_EQ(ran.status, 0) << ran.err;
    ran = runCommand("XDG_DATA_HOME=" + shellQuote(dir.str() + "/home2") + " " + shellQuote(playerPath()) + " " +
                     shellQuote(demo.string()) + kHeadlessRun + shellQuote(loose.string()));
    ASSERT_EQ(ran.status, 0) << ran.err;
    expectPngMatches(readFile(shipped), loose.string(), 0);
}

// A game of configuration files only is enough to ship: the title comes
// from the title file of the game's language, the icon from the game.
TEST(Ship, TakesTheTitleAndTheIconFromTheGame) {
    TempDir dir;
    fs::path game = dir / "game", out = dir / "out";
    writeFile(game / "data" / "game.cfg", "BuildSupportedLanguages=en,de\nBuildGameName=Fallback\n");
    writeFile(game / "data" / "language.txt", "Language=de\n");
    writeFile(game / "data" / "game_title_de.txt", "TitleCE=Das Spiel\n");
    std::string icon = readFile(sourceDir() / "games/demo/data/_interface/pointers/pointer_hand.png");
    writeFile(game / "icon.png", icon);
    writeFile(game / "data_override" / "game.cfg", "BuildGameName=Override\n");
    CommandResult made = ship(shellQuote(game.string()) + " " + shellQuote(out.string()));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(line(readFile(out / "game.desktop"), "Name="), "Name=Das Spiel");
    EXPECT_EQ(readFile(out / "icon.png"), icon);
    EXPECT_EQ(readFile(out / "data_override" / "game.cfg"), "BuildGameName=Override\n")
        << "the override stays beside the archive";
    CommandResult listed = runCommand(shellQuote(toolPath()) + " pak list " + shellQuote((out / "data.pak").string()));
    EXPECT_NE(listed.out.find("data/game_title_de.txt"), std::string::npos) << listed.out;
}

// A web player as the tool finds it: two files of the right names.
fs::path fakeWebEngine(const fs::path& folder) {
    writeFile(folder / "glint.js", "// the player's glue\n");
    writeFile(folder / "glint.wasm", std::string("\0asm\1\0\0\0", 8));
    return folder;
}

std::vector<std::string> zipListing(const fs::path& zip) {
    CommandResult listed = runCommand("unzip -Z1 " + shellQuote(zip.string()));
    std::vector<std::string> names;
    for (size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(listed.out.substr(at, end - at));
    std::sort(names.begin(), names.end());
    return names;
}

// The web folder has the page with the game's title, its icon, the
// archive's size (to check that all of it arrived) and the number of
// override files, the player as built, the same archive as the desktop
// folder and the override files with the list the page fetches them by;
// the zip holds the folder's contents at its top, where hosts look for
// index.html.
TEST(Ship, ForTheWebWritesThePageThePlayerAndTheGame) {
    TempDir dir;
    fs::path game = dir / "game", out = dir / "web", desktop = dir / "desktop";
    writeFile(game / "data" / "game.cfg", "BuildGameName=Fallback\n");
    writeFile(game / "data" / "game_title.txt", "TitleCE=Tom & Jerry's <Cellar> @ICON@\n");
    std::string icon = readFile(sourceDir() / "games/demo/data/_interface/pointers/pointer_hand.png");
    writeFile(game / "icon.png", icon);
    writeFile(game / "data_override" / "game.cfg", "BuildGameName=Override\n");
    writeFile(game / "data_override" / "rooms" / "hall \"one\".cfg", "x=1\n");
    fs::path engine = fakeWebEngine(dir / "engine");
    CommandResult made = ship(shellQuote(game.string()) + " " + shellQuote(out.string()) + " --web --tar --engine " +
                              shellQuote(engine.string()));
    ASSERT_EQ(made.status, 0) << made.err;

    std::string page = readFile(out / "index.html");
    EXPECT_NE(page.find("<title>Tom &amp; Jerry&#39;s &lt;Cellar&gt; @ICON@</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<link rel=\"icon\" type=\"image/png\" href=\"icon.png\">"), std::string::npos) << page;
    // The title keeps its own "@ICON@" (in the title, the heading and the
    // canvas's name); nothing else is left unfilled.
    std::string rest = page;
    for (const char* titleEnd : {"@ICON@</", "@ICON@\""})
        for (size_t at = rest.find(titleEnd); at != std::string::npos; at = rest.find(titleEnd))
            rest.erase(at, 6);
    EXPECT_EQ(rest.find('@'), std::string::npos) << "a placeholder is left in\n" << page;
    EXPECT_NE(page.find("<meta name=\"glint-override-files\" content=\"2\">"), std::string::npos) << page;
    std::string size = std::to_string(fs::file_size(out / "data.pak"));
    EXPECT_NE(page.find("<meta name=\"glint-archive-size\" content=\"" + size + "\">"), std::string::npos) << page;
    EXPECT_EQ(readFile(out / "icon.png"), icon);
    EXPECT_EQ(readFile(out / "glint.js"), readFile(engine / "glint.js"));
    EXPECT_EQ(readFile(out / "glint.wasm"), readFile(engine / "glint.wasm"));
    EXPECT_EQ(readFile(out / "page.js"), readFile(sourceDir() / "src/engine/web/page.js"));
    EXPECT_EQ(readFile(out / "page.css"), readFile(sourceDir() / "src/engine/web/page.css"));
    EXPECT_EQ(readFile(out / "files.json"), "[\"game.cfg\",\n \"rooms/hall \\\"one\\\".cfg\"]\n");
    EXPECT_EQ(readFile(out / "data_override" / "game.cfg"), "BuildGameName=Override\n");
    EXPECT_FALSE(fs::exists(out / "glint")) << "no desktop player in a web folder";

    made = ship(shellQuote(game.string()) + " " + shellQuote(desktop.string()));
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(readFile(out / "data.pak"), readFile(desktop / "data.pak"));

    EXPECT_EQ(zipListing(dir / "web.zip"),
              (std::vector<std::string>{"data.pak", "data_override/", "data_override/game.cfg", "data_override/rooms/",
                                        "data_override/rooms/hall \"one\".cfg", "files.json", "glint.js",
                                        "glint.wasm", "icon.png", "index.html", "page.css", "page.js"}));
}

// Without --engine the player comes from the web build folder, and a
// game without override files has no list.
TEST(Ship, ForTheWebFindsThePlayerInTheWebBuildFolder) {
    TempDir dir;
    writeFile(dir / "game" / "data" / "game.cfg", "");
    writeFile(dir / "game" / "data" / "game_title.txt", "TitleCE=Plain\n");
    fakeWebEngine(dir / "webbuild" / "src");
    CommandResult made = runCommand("GLINT_WEB_BUILD_DIR=" + shellQuote((dir / "webbuild").string()) + " " +
                                    shellQuote(toolPath()) + " ship " + shellQuote((dir / "game").string()) + " " +
                                    shellQuote((dir / "out").string()) + " --web");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(readFile(dir / "out" / "glint.js"), "// the player's glue\n");
    std::string page = readFile(dir / "out" / "index.html");
    EXPECT_NE(page.find("<title>Plain</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<meta name=\"glint-override-files\" content=\"0\">"), std::string::npos) << page;
    EXPECT_FALSE(fs::exists(dir / "out" / "files.json"));
    EXPECT_FALSE(fs::exists(dir / "out" / "data_override"));
}

struct PageLanguage {
    const char* name;
    const char* language;  // of data/language.txt
    const char* supported; // BuildSupportedLanguages
    const char* lang;      // of the page's html element
    const char* start;     // the button that starts the game
};

// The German table holds markup, the game's placeholder "#" and a
// template's placeholder; it lacks the text of the running download.
const PageLanguage kPageLanguages[] = {
    {"Chosen", "de", "en,de", "de", "Los &lt;jetzt&gt; &amp; gleich"},
    {"NotSupported", "de", "en,fr", "en", "Play"},
    {"NoneChosen", "", "en,de", "en", "Play"},
    {"WithRegion", "pt_BR", "pt_BR", "pt-BR", "Click to play"},
};

void PrintTo(const PageLanguage& value, std::ostream* out) { *out << value.name; }

class ShipPageLanguage : public ::testing::TestWithParam<PageLanguage> {};

// The page speaks the language the player would play in: its texts come
// from that language's table, escaped, with English where the table has
// none, and its lang names the language.
TEST_P(ShipPageLanguage, TakesTheTextsOfTheGamesLanguage) {
    const PageLanguage& want = GetParam();
    TempDir dir;
    fs::path game = dir / "game", out = dir / "web";
    writeFile(game / "data" / "game.cfg", std::string("BuildLocalizationReplaceChar=#\nBuildSupportedLanguages=") +
                                             want.supported + "\n");
    writeFile(game / "data" / "game_title.txt", "TitleCE=Game\n");
    writeFile(game / "data" / "language.txt", std::string("Language=") + want.language + "\n");
    writeFile(game / "data" / "_localization.txt", "web_click_to_play\tPlay\n");
    writeFile(game / "data" / "_localization_de.txt",
              "web_click_to_play\tLos <jetzt> & gleich\nweb_loading_part\tLade # von #\n"
              "web_try_again\tNoch einmal @web_close@\n");
    CommandResult made = ship(shellQuote(game.string()) + " " + shellQuote(out.string()) + " --web --engine " +
                              shellQuote(fakeWebEngine(dir / "engine").string()));
    ASSERT_EQ(made.status, 0) << made.err;
    std::string page = readFile(out / "index.html");
    EXPECT_NE(page.find("<html lang=\"" + std::string(want.lang) + "\">"), std::string::npos) << page;
    EXPECT_NE(page.find(">" + std::string(want.start) + "</button>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p data-key=\"web_loading_amount\" data-placeholder=\"%\">Loading… %</p>"), std::string::npos)
        << page;
    if (std::string(want.lang) == "de") {
        EXPECT_NE(page.find("<p data-key=\"web_loading_part\" data-placeholder=\"#\">Lade # von #</p>"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find(">Noch einmal @web_close@</button>"), std::string::npos) << page;
        EXPECT_NE(page.find("aria-label=\"Close\""), std::string::npos) << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShipPageLanguage, ::testing::ValuesIn(kPageLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

// What is shipped is read through links: one that leaves the game folder
// would upload a file of the author's machine. Each such link is named,
// for the desktop and the web alike, and nothing is written; a link that
// stays inside is no reason to refuse.
TEST(Ship, RefusesLinksThatLeaveTheGameFolder) {
    TempDir dir;
    fs::path game = dir / "game";
    writeFile(game / "data" / "game.cfg", "");
    writeFile(game / "data" / "real.txt", "the game's own");
    fs::create_symlink("real.txt", game / "data" / "alias.txt");
    writeFile(dir / "private.txt", "the author's own");
    writeFile(dir / "photos" / "me.png", "the author's own");
    fs::create_symlink(dir / "private.txt", game / "data" / "notes.txt");
    fs::create_directories(game / "data_override");
    fs::create_symlink("../../photos", game / "data_override" / "pictures");
    fs::create_symlink("../photos/me.png", game / "icon.png");
    fs::path engine = fakeWebEngine(dir / "engine");
    for (const std::string& options : {std::string(), " --web --engine " + shellQuote(engine.string())}) {
        CommandResult made = ship(shellQuote(game.string()) + " " + shellQuote((dir / "out").string()) + options);
        EXPECT_EQ(made.status, 1) << options;
        const std::string refusals[] = {
            "data/notes.txt links outside the game folder, to '" + (dir / "private.txt").string() + "'",
            "data_override/pictures links outside the game folder, to '../../photos'",
            "icon.png links outside the game folder, to '../photos/me.png'"};
        for (const std::string& refused : refusals)
            EXPECT_NE(made.err.find("glint-tool ship: " + refused), std::string::npos) << options << made.err;
        EXPECT_EQ(made.err.find("alias.txt"), std::string::npos) << made.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << options;
    }
}

// Links inside the game folder ship as the files they lead to, in the
// archive and among the override files.
TEST(Ship, ShipsLinksInsideTheGameFolderAsTheirFiles) {
    TempDir dir;
    fs::path game = dir / "game";
    writeFile(game / "data" / "game.cfg", "");
    writeFile(game / "data" / "game_title.txt", "TitleCE=Linked\n");
    writeFile(game / "notes.txt", "beside the data");
    writeFile(game / "settings" / "override.cfg", "BuildGameName=Linked\n");
    fs::create_symlink("../notes.txt", game / "data" / "notes.txt");
    fs::create_directories(game / "data_override");
    fs::create_symlink("../settings/override.cfg", game / "data_override" / "game.cfg");
    fs::path engine = fakeWebEngine(dir / "engine");
    for (const std::string& options : {std::string(), " --web --engine " + shellQuote(engine.string())}) {
        fs::remove_all(dir / "out");
        CommandResult made = ship(shellQuote(game.string()) + " " + shellQuote((dir / "out").string()) + options);
        ASSERT_EQ(made.status, 0) << options << made.err;
        CommandResult notes = runCommand(shellQuote(toolPath()) + " pak cat " +
                                         shellQuote((dir / "out" / "data.pak").string()) + " data/notes.txt");
        EXPECT_EQ(notes.out, "beside the data") << options;
        EXPECT_FALSE(fs::is_symlink(dir / "out" / "data_override" / "game.cfg")) << options;
        EXPECT_EQ(readFile(dir / "out" / "data_override" / "game.cfg"), "BuildGameName=Linked\n") << options;
    }
}

struct Refusal {
    const char* name;
    const char* game; // relative to the test folder
    const char* out;
    const char* options;
    const char* message;
};

// "game" is a shippable game whose icon is not a picture; "other" one
// whose only fault is where it is shipped to.
const Refusal kRefusals[] = {
    {"MissingGameFolder", "nowhere", "out", "", "no game folder"},
    {"GameWithoutData", "empty", "out", "", "has no data folder"},
    {"OutputNotEmpty", "other", "full", "", "exists and is not empty"},
    {"OutputIsAFile", "other", "file", "", "exists and is not a folder"},
    {"OutputInsideTheData", "other", "other/data/out", "", "inside the game's data folder"},
    {"TarballExists", "other", "taken", "--tar", "taken.tar.gz' exists"},
    {"BadIcon", "game", "out", "", "is not a PNG image"},
    {"ZipExists", "other", "taken", "--web --tar --engine @/engine", "taken.zip' exists"},
    {"NoWebPlayer", "other", "out", "--web --engine @/nowhere", "no web player (glint.js and glint.wasm) in '@/nowhere'"},
    {"WebPlayerHalfThere", "other", "out", "--web --engine @/half", "no web player"},
    {"BadIconForTheWeb", "game", "out", "--web --engine @/engine", "is not a PNG image"},
};

// "@" in a refusal's options and message stands for the test folder.
std::string inFolder(std::string text, const fs::path& folder) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
        text.replace(at, 1, folder.string());
    return text;
}

void PrintTo(const Refusal& value, std::ostream* out) { *out << value.name; }

class ShipRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(ShipRefuses, SaysWhyAndLeavesNoFolderBehind) {
    const Refusal& refusal = GetParam();
    TempDir dir;
    fs::create_directories(dir / "empty");
    writeFile(dir / "other" / "data" / "game.cfg", "");
    writeFile(dir / "game" / "data" / "game.cfg", "");
    writeFile(dir / "game" / "icon.png", "not a picture");
    writeFile(dir / "full" / "kept.txt", "kept");
    writeFile(dir / "file", "kept");
    writeFile(dir / "taken.tar.gz", "kept");
    writeFile(dir / "taken.zip", "kept");
    fakeWebEngine(dir / "engine");
    writeFile(dir / "half" / "glint.js", "");
    CommandResult result = ship(shellQuote((dir / refusal.game).string()) + " " +
                                shellQuote((dir / refusal.out).string()) + " " + inFolder(refusal.options, dir.path()));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(inFolder(refusal.message, dir.path())), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "other" / "data" / "out"));
    EXPECT_FALSE(fs::exists(dir / "taken"));
    EXPECT_EQ(readFile(dir / "full" / "kept.txt"), "kept");
    EXPECT_EQ(readFile(dir / "file"), "kept");
    EXPECT_EQ(readFile(dir / "taken.tar.gz"), "kept");
    EXPECT_EQ(readFile(dir / "taken.zip"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipRefuses, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
