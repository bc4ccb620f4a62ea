// What a game shipped for the web has beside its archive: the page, the
// web player and the list of its loose override files.
#pragma once

#include <cstdint>
#include <filesystem>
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

// index.html: the page's template with the title (escaped for HTML), the
// icon's file name and the archive's size in bytes put in (the page checks
// that the whole archive arrived).
std::string webIndexPage(const std::string& title, const std::string& iconName, uintmax_t archiveSize);

// files.json: the paths of the regular files below folder, relative to it
// with "/" between parts, sorted, as a JSON array of strings.
std::string overrideFileList(const std::filesystem::path& folder);

} // namespace glint::tool
