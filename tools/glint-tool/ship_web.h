// What a game shipped for the web has beside its archive: the page, the
// web player and the list of its loose override files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace glint::tool {

// A file of the page (src/engine/web), compiled into the tool so that it
// ships from wherever the tool is installed.
struct WebPageFile {
    const char* name;
    const char* text;
};
extern const WebPageFile kWebPageFiles[];
extern const size_t kWebPageFileCount;

// The text of the page file of that name; empty when there is none.
std::string webPageText(const std::string& name);

// Folders that may hold the web player (glint.js and glint.wasm), in the
// order they are tried: the one given with --engine alone, else "web"
// beside this tool, then the web build folder (GLINT_WEB_BUILD_DIR, by
// default build-web, counted from the source folder) with its "src".
std::vector<std::filesystem::path> webEngineFolders(const std::filesystem::path& given);

// The first of the folders that holds both files; empty with a message
// naming every folder tried when none does.
std::filesystem::path findWebEngine(const std::filesystem::path& given, std::string& error);

// The keys under which a game's localization table translates the page's
// own texts, in the page's order.
std::vector<std::string> webPageTextKeys();

// What index.html says of the game beside the page's fixed parts.
struct WebPage {
    std::string title;
    std::string iconName;
    uintmax_t archiveSize = 0; // the page checks that the whole archive arrived
    size_t overrideFiles = 0;  // none: the page asks for no list of them
    std::string language;      // the game's; empty: its default tables
    char placeholder = '%';    // what stands for an argument in the game's texts
    // The game's texts for the page's keys; a key without one keeps its
    // English.
    std::map<std::string, std::string> texts;
};

// index.html: the page's template with everything of page put in, each
// text escaped for HTML.
std::string webIndexPage(const WebPage& page);

// The paths of the regular files below folder, relative to it with "/"
// between parts, sorted.
std::vector<std::string> overrideFilePaths(const std::filesystem::path& folder);

// files.json: those paths as a JSON array of strings.
std::string overrideFileList(const std::vector<std::string>& paths);

} // namespace glint::tool
