/*
 * Builds what a web release carries beside its archive: index.html from a template compiled into
 * the tool, the search for the web player, and files.json listing loose override files. The page's
 * own texts come from one table, kPageTexts. webPageTextKeys hands its keys to the game reader,
 * and the translations that come back in WebPage.texts fill both the template's @key@ slots and
 * the paragraph list that page.js shows later. filled substitutes the slots in one pass, while
 * htmlEscaped and jsonString escape values for HTML and JSON.
 */
#include "ship_web.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace glint::tool {

namespace fs = std::filesystem;

namespace {

const char* const kEngineFiles[] = {"glint.js", "glint.wasm"};

// The page's own texts, each under the key a game's localization table
// translates it by; "%" stands for an argument, as in get_local_text.
struct PageText {
    const char* key;
    const char* english;
};

const PageText kPageTexts[] = {
    {"web_loading", "Loading…"},
    {"web_loading_part", "Loading… % of %"},
    {"web_loading_amount", "Loading… %"},
    {"web_megabytes", "% MB"},
    {"web_click_to_play", "Click to play"},
    {"web_try_again", "Try again"},
    {"web_close", "Close"},
    {"web_needs", "This game needs %, which this browser does not offer or has turned off."},
    {"web_already_open", "This game is already open in another tab or window. Close it there, then try again."},
    {"web_no_saves", "This browser does not keep this game's progress: saved games end when the page closes."},
    {"web_load_failed", "Could not load the game: %"},
    {"web_incomplete", "% arrived incomplete (% of % bytes)"},
    {"web_player_failed", "Could not load glint.js"},
    {"web_stopped", "The game stopped: %"},
    {"web_ended", "The game has ended. Reload the page to play again."},
    {"web_needs_javascript", "This game needs JavaScript, which this browser does not offer or has turned off."},
    {"web_typing", "Text for the game"},
};

bool holdsEngine(const fs::path& folder) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path count as false instead of
    // throwing.
    return std::all_of(std::begin(kEngineFiles), std::end(kEngineFiles),
                       [&](const char* name) { return fs::is_regular_file(folder / name, error); });
}

fs::path toolFolder() {
    std::error_code error;
    // On failure the path is empty, and so is its parent, so toolFolder() / "web" becomes the
    // relative "web", counted from the working folder.
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// The build folder scripts/build-web makes; a relative one counts from the
// source folder, where that script runs.
fs::path webBuildFolder() {
    const char* chosen = std::getenv("GLINT_WEB_BUILD_DIR");
    fs::path folder = chosen && *chosen ? fs::path(chosen) : fs::path("build-web");
    return folder.is_absolute() ? folder : fs::path(GLINT_SOURCE_PATH) / folder;
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Both quote marks are escaped so that a value can sit inside an attribute quoted with
        // either one.
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Each @NAME@ of the template that values has, in one pass: a value that
// holds such a name (a title, a translation) stays as it is.
std::string filled(const std::string& page, const std::map<std::string, std::string>& values) {
    std::string out;
    size_t at = 0;
    for (size_t open; (open = page.find('@', at)) != std::string::npos;) {
        size_t close = page.find('@', open + 1);
        // With no closing '@' or an unknown name, only this '@' is copied and the search resumes
        // right after it, so it can still close into a later name. For example, "a@b@TITLE@" with
        // TITLE mapped to "X" skips "b", copies "a@", then matches TITLE and gives "a@bX".
        auto value = close == std::string::npos ? values.end() : values.find(page.substr(open + 1, close - open - 1));
        if (value == values.end()) {
            out.append(page, at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out.append(page, at, open - at);
        out += value->second;
        at = close + 1;
    }
    return out.append(page, at);
}

// The html element's lang: the game's language code as a language tag
// ("pt_BR" is "pt-BR"); the page's own texts are English otherwise.
std::string languageTag(const std::string& language) {
    std::string tag = language.empty() ? "en" : language;
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

// A text as the page shows it, with what stands for an argument in it:
// the game's placeholder in its translations, "%" in the English.
struct ShownText {
    std::string text;
    char placeholder;
};

ShownText textFor(const PageText& text, const WebPage& page) {
    auto translated = page.texts.find(text.key);
    // A translation keeps the game's placeholder, but the English fallback always uses '%', the
    // mark its table is written with.
    if (translated != page.texts.end())
        return {translated->second, page.placeholder};
    return {text.english, '%'};
}

// The texts page.js fills in and shows later, one element each.
std::string textList(const WebPage& page) {
    std::string list;
    for (const PageText& text : kPageTexts) {
        ShownText shown = textFor(text, page);
        // The placeholder is escaped too, because the configuration may choose any ASCII
        // character, such as '<' or '"'.
        list += std::string("  <p data-key=\"") + text.key + "\" data-placeholder=\"" +
                htmlEscaped(std::string(1, shown.placeholder)) + "\">" + htmlEscaped(shown.text) + "</p>\n";
    }
    return list;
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
    // An unknown name gives empty text, so filling it in webIndexPage yields an empty page.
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

std::vector<std::string> webPageTextKeys() {
    std::vector<std::string> keys;
    for (const PageText& text : kPageTexts)
        keys.push_back(text.key);
    return keys;
}

std::string webIndexPage(const WebPage& page) {
    std::map<std::string, std::string> values = {
        {"TITLE", htmlEscaped(page.title)},
        {"ICON", htmlEscaped(page.iconName)},
        {"ARCHIVE_SIZE", std::to_string(page.archiveSize)},
        {"OVERRIDE_FILES", std::to_string(page.overrideFiles)},
        {"LANG", htmlEscaped(languageTag(page.language))},
        {"TEXTS", textList(page)},
    };
    for (const PageText& text : kPageTexts)
        values[text.key] = htmlEscaped(textFor(text, page).text);
    return filled(webPageText("index.html"), values);
}

std::vector<std::string> overrideFilePaths(const fs::path& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    // Iteration stops at the first error and keeps the paths gathered so far, so a missing folder
    // gives an empty list.
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
        if (it->is_regular_file(error))
            paths.push_back(it->path().lexically_relative(folder).generic_string());
    }
    // Sorting makes the list independent of the order in which the directory is read.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string overrideFileList(const std::vector<std::string>& paths) {
    std::string json = "[";
    for (size_t i = 0; i < paths.size(); ++i)
        json += (i ? ",\n " : "") + jsonString(paths[i]);
    return json + "]\n";
}

} // namespace glint::tool
