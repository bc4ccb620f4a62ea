// glint-tool ship GAME_DIR OUT_DIR [--encrypt] [--tar] [--web [--engine DIR]]:
// a folder that a player copies to a Debian machine and runs: the player,
// the game packed into data.pak, a launcher, a desktop entry with an icon
// and a README naming the packages to install. With --web, a folder that
// any static web host serves instead: the page, the web player and the
// same data.pak.
#include "command.h"
#include "game_links.h"
#include "pak_create.h"
#include "run_program.h"
#include "runtime_packages.h"
#include "ship_files.h"
#include "ship_icon.h"
#include "ship_title.h"
#include "ship_web.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace glint::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "glint-tool ship GAME_DIR OUT_DIR [--encrypt] [--tar] [--web [--engine DIR]]";

struct ShipRequest {
    fs::path gameDir;
    fs::path outDir;
    bool encrypt = false;
    bool tar = false; // a zip for the web, which hosts take for uploads
    bool web = false;
    fs::path engineDir; // given with --engine
};

int usage() {
    std::fprintf(stderr, "usage: %s\n", kUsage);
    return 2;
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "glint-tool ship: %s\n", message.c_str());
    return false;
}

// Absolute and without a trailing separator: the engine's start-up enters
// the game folder, and the tarball is named after the last component.
fs::path absoluteFolder(const char* text) {
    fs::path path = fs::absolute(text).lexically_normal();
    return path.has_filename() ? path : path.parent_path();
}

bool parseShip(int argc, char** argv, ShipRequest& request) {
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--encrypt"))
            request.encrypt = true;
        else if (!std::strcmp(argv[i], "--tar"))
            request.tar = true;
        else if (!std::strcmp(argv[i], "--web"))
            request.web = true;
        else if (!std::strcmp(argv[i], "--engine") && i + 1 < argc)
            request.engineDir = fs::absolute(argv[++i]);
        else if (argv[i][0] == '-' && argv[i][1])
            return false;
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2 || (!request.engineDir.empty() && !request.web))
        return false;
    request.gameDir = absoluteFolder(positional[0]);
    request.outDir = absoluteFolder(positional[1]);
    return true;
}

// The archive --tar writes beside the folder.
fs::path packageOf(const ShipRequest& request) {
    return request.outDir.string() + (request.web ? ".zip" : ".tar.gz");
}

// The player installed beside this tool, else the one of the same build
// tree (tools/glint-tool and src/glint).
fs::path playerBinary() {
    std::error_code error;
    fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    fs::path beside = folder / kShipPlayer;
    return fs::is_regular_file(beside, error) ? beside : folder.parent_path() / "src" / kShipPlayer;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
    auto [end, inside] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// What is shipped of the game folder is read through its links: a link
// that leaves the folder would ship a file of the author's machine.
bool linksStayInside(const fs::path& gameDir) {
    bool inside = true;
    for (const char* shipped : {"data", "data_override", "icon.png"}) {
        for (const LeavingLink& link : linksLeaving(gameDir, gameDir / shipped)) {
            fail(leavingLinkMessage(link));
            inside = false;
        }
    }
    return inside;
}

// Everything that can be known before anything is written.
bool checkRequest(const ShipRequest& request) {
    std::error_code error;
    if (!fs::exists(request.gameDir, error))
        return fail("no game folder '" + request.gameDir.string() + "'");
    if (!fs::is_directory(request.gameDir / "data", error))
        return fail("'" + request.gameDir.string() + "' has no data folder");
    if (!linksStayInside(request.gameDir))
        return false;
    if (isWithin(request.outDir, request.gameDir / "data"))
        return fail("the output folder cannot be inside the game's data folder");
    if (fs::exists(request.outDir, error) && !fs::is_directory(request.outDir, error))
        return fail("'" + request.outDir.string() + "' exists and is not a folder");
    if (fs::is_directory(request.outDir, error) && !fs::is_empty(request.outDir, error))
        return fail("'" + request.outDir.string() + "' exists and is not empty");
    if (request.tar && fs::exists(packageOf(request), error))
        return fail("'" + packageOf(request).string() + "' exists");
    std::string missing;
    if (request.web && findWebEngine(request.engineDir, missing).empty())
        return fail(missing);
    if (!request.web && !fs::is_regular_file(playerBinary(), error))
        return fail("no player at '" + playerBinary().string() + "'");
    return true;
}

bool writeText(const fs::path& path, const std::string& text, fs::perms permissions) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    std::error_code error;
    fs::permissions(path, permissions, error);
    return !out.fail() && !error ? true : fail("cannot write '" + path.string() + "'");
}

bool copyPlayer(const fs::path& outDir) {
    std::error_code error;
    fs::copy_file(playerBinary(), outDir / kShipPlayer, error);
    if (!error)
        fs::permissions(outDir / kShipPlayer, fs::perms(0755), error);
    return !error ? true : fail("cannot copy the player: " + error.message());
}

// A game's override configuration stays a loose file, as in the game
// folder, so that the shipped game reads the same settings.
bool copyOverride(const ShipRequest& request) {
    std::error_code error;
    fs::path override = request.gameDir / "data_override";
    if (!fs::is_directory(override, error))
        return true;
    fs::copy(override, request.outDir / "data_override", fs::copy_options::recursive, error);
    return !error ? true : fail("cannot copy '" + override.string() + "': " + error.message());
}

bool writeDesktopFiles(const ShipRequest& request, const std::string& title) {
    std::string error;
    if (!writeGameIcon(request.gameDir, title, request.outDir / kShipIcon, error))
        return fail(error);
    std::vector<std::string> packages;
    if (!runtimePackages((request.outDir / kShipPlayer).string(), packages, error))
        return fail(error);
    return writeText(request.outDir / kShipLauncher, launcherScript(desktopFileName(title)), fs::perms(0755)) &&
           writeText(request.outDir / kShipDesktop, desktopEntry(title), fs::perms(0755)) &&
           writeText(request.outDir / kShipReadme, playerReadme(title, packages), fs::perms(0644));
}

bool copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, error);
    return !error ? true : fail("cannot copy '" + from.string() + "': " + error.message());
}

// The list the page fetches the override files by (a static host lists
// no folders), and their number for the page.
bool writeOverrideList(const ShipRequest& request, WebPage& page) {
    fs::path override = request.outDir / "data_override";
    if (!fs::is_directory(override))
        return true;
    std::vector<std::string> overrides = overrideFilePaths(override);
    page.overrideFiles = overrides.size();
    return writeText(request.outDir / "files.json", overrideFileList(overrides), fs::perms(0644));
}

// The page, in the game's language, the web player, the icon the page
// shows and the list of the override files.
bool writeWebFiles(const ShipRequest& request, const ShippedGame& game) {
    std::string error;
    fs::path engine = findWebEngine(request.engineDir, error);
    if (engine.empty() || !writeGameIcon(request.gameDir, game.title, request.outDir / kShipIcon, error))
        return fail(error);
    WebPage page;
    page.title = game.title;
    page.iconName = kShipIcon;
    page.language = game.language;
    page.placeholder = game.placeholder;
    page.texts = game.texts;
    std::error_code sizeError;
    page.archiveSize = fs::file_size(request.outDir / "data.pak", sizeError);
    if (sizeError)
        return fail("cannot read the size of '" + (request.outDir / "data.pak").string() + "'");
    const fs::perms file = fs::perms(0644);
    return writeOverrideList(request, page) && writeText(request.outDir / "index.html", webIndexPage(page), file) &&
           writeText(request.outDir / "page.js", webPageText("page.js"), file) &&
           writeText(request.outDir / "page.css", webPageText("page.css"), file) &&
           copyFile(engine / "glint.js", request.outDir / "glint.js") &&
           copyFile(engine / "glint.wasm", request.outDir / "glint.wasm");
}

// The folder's contents at the top of the zip, where web hosts look for
// index.html.
bool writeZip(const ShipRequest& request) {
    fs::path zip = packageOf(request);
    if (runProgram({"zip", "-q", "-r", "-X", zip.string(), "."}, nullptr, request.outDir.string()) == 0)
        return true;
    std::error_code error;
    fs::remove(zip, error);
    return fail("zip could not write '" + zip.string() + "'");
}

bool writeTarball(const ShipRequest& request) {
    fs::path tarball = packageOf(request);
    if (runProgram({"tar", "--format=gnu", "-czf", tarball.string(), "-C", request.outDir.parent_path().string(),
                    request.outDir.filename().string()}) == 0)
        return true;
    std::error_code error;
    fs::remove(tarball, error);
    return fail("tar could not write '" + tarball.string() + "'");
}

bool shipGame(const ShipRequest& request) {
    std::vector<std::string> textKeys = request.web ? webPageTextKeys() : std::vector<std::string>();
    ShippedGame game = readShippedGame(request.gameDir.string(), textKeys);
    if (game.title.empty())
        return fail("cannot read the game in '" + request.gameDir.string() + "'");
    PakRequest pak{(request.outDir / "data.pak").string(), request.gameDir.string(), false, request.encrypt};
    if (createPak(pak) != 0 || !copyOverride(request))
        return false;
    if (request.web)
        return writeWebFiles(request, game) && (!request.tar || writeZip(request));
    return copyPlayer(request.outDir) && writeDesktopFiles(request, game.title) &&
           (!request.tar || writeTarball(request));
}

// No half-made folder is left behind to be mistaken for a game; a folder
// that was there (empty) before stays.
void removeShipped(const fs::path& outDir, bool existed) {
    std::error_code error;
    if (!existed) {
        fs::remove_all(outDir, error);
        return;
    }
    for (const auto& entry : fs::directory_iterator(outDir, error))
        fs::remove_all(entry.path(), error);
}

int runShip(int argc, char** argv) {
    ShipRequest request;
    if (!parseShip(argc, argv, request))
        return usage();
    if (!checkRequest(request))
        return 1;
    std::error_code error;
    bool existed = fs::exists(request.outDir, error);
    if (!fs::create_directories(request.outDir, error) && error) {
        fail("cannot create '" + request.outDir.string() + "': " + error.message());
        return 1;
    }
    if (!shipGame(request)) {
        removeShipped(request.outDir, existed);
        return 1;
    }
    std::string written = "'" + request.outDir.string() + "'";
    if (request.tar)
        written += " and '" + packageOf(request).string() + "'";
    std::printf("ship: wrote %s\n", written.c_str());
    return 0;
}

} // namespace

GLINT_TOOL_COMMAND("ship", kUsage, runShip);

} // namespace glint::tool
