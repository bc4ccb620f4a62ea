#include "ship_web.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace glint::tool {

namespace fs = std::filesystem;

namespace {

const char* const kEngineFiles[] = {"glint.js", "glint.wasm"};

bool holdsEngine(const fs::path& folder) {
    std::error_code error;
    return std::all_of(std::begin(kEngineFiles), std::end(kEngineFiles),
                       [&](const char* name) { return fs::is_regular_file(folder / name, error); });
}

fs::path toolFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// The build folder scripts/build-web makes; a relative one counts from the
// source folder, where that script runs.
fs::path webBuildFolder() {
    const char* chosen = std::getenv("GLINT_WEB_BUILD_DIR");
    fs::path folder = chosen && *chosen ? fs::path(chosen) : fs::path("build-web");
    return folder.is_absolute() ? folder : fs::path(GLINT_SOURCE_PATH) / folder;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string webPageText(const std::string& name) {
    for (size_t i = 0; i < kWebPageFileCount; ++i) {
        if (name == kWebPageFiles[i].name)
            return kWebPageFiles[i].text;
    }
    return {};
}

std::vector<fs::path> webEngineFolders(const fs::path& given) {
    if (!given.empty())
        return {given};
    return {toolFolder() / "web", webBuildFolder() / "src"};
}

fs::path findWebEngine(const fs::path& given, std::string& error) {
    std::vector<fs::path> folders = webEngineFolders(given);
    for (const fs::path& folder : folders) {
        if (holdsEngine(folder))
            return folder;
    }
    error = "no web player (glint.js and glint.wasm) in";
    for (size_t i = 0; i < folders.size(); ++i)
        error += (i ? ", '" : " '") + folders[i].string() + "'";
    error += "; scripts/build-web builds it, --engine DIR names another";
    return {};
}

std::string webIndexPage(const std::string& title, const std::string& iconName, uintmax_t archiveSize) {
    std::string page = webPageText("index.html");
    replaceAll(page, "@TITLE@", htmlEscaped(title));
    replaceAll(page, "@ICON@", htmlEscaped(iconName));
    replaceAll(page, "@ARCHIVE_SIZE@", std::to_string(archiveSize));
    return page;
}

std::string overrideFileList(const fs::path& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
        if (it->is_regular_file(error))
            paths.push_back(it->path().lexically_relative(folder).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    std::string json = "[";
    for (size_t i = 0; i < paths.size(); ++i)
        json += (i ? ",\n " : "") + jsonString(paths[i]);
    return json + "]\n";
}

} // namespace glint::tool
