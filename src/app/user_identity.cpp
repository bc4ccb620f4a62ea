/*
 * Derives the per-user folder, the window title and the language from the game settings and small
 * data config files. The chosen language is kept in one process-wide LanguageChoice: setLanguage
 * stores it, and selectedLanguage and languageSuffix read it back. languageForGame accepts the
 * language only when it exactly matches an entry in the configured comma-separated list.
 */
#include "user_identity.h"

#include "resource/config/game_settings.h"
#include "engine/system/files.h"
#include "engine/resources/resource.h"
#include "resource/config/cfg_value.h"
#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

LanguageChoice processLanguage;

// "a<joint>b", or whichever is non-empty, else "Game".
std::string joinNames(const char* first, const char* second, const char* joint) {
    // A null name counts as empty: with a null title and the game "G", the result is "G".
    std::string a = first ? first : "", b = second ? second : "";
    if (!a.empty() && !b.empty())
        return a + joint + b;
    if (!a.empty())
        return a;
    return b.empty() ? "Game" : b;
}

std::string readKey(const char* path, const char* key) {
    // The buffer is zeroed, so if nothing is written into it the result is an empty string.
    char value[256] = {};
    readCfgValue(path, key, value);
    return value;
}

} // namespace

std::string composeUserFolder(const std::string& base, const GameSettings& settings, bool streaming) {
    std::string folder = base + "/" + settings.developerName;
    // The developer folder is made first so the game folder can be created inside it. For base
    // "/u", developer "D", title "T" and game "G", without streaming, the result is "/u/D/T - G -
    // CE".
    createDirectory(folder.c_str());
    folder += "/" + joinNames(settings.titleName, settings.gameName, " - ");
    if (streaming)
        folder += " - Streaming";
    folder += " - CE"; // every build is the collector's edition
    createDirectory(folder.c_str());
    return folder;
}

LanguageChoice chooseLanguage(const std::string& language, const std::string& supported) {
    if (language.empty())
        return {};
    // Entries must match in full. For "fr" against "en,fr", the second entry matches and gives
    // {"fr", "_fr"}. For "f", no entry matches and the empty choice is returned.
    for (size_t start = 0; start <= supported.size();) {
        size_t comma = supported.find(',', start);
        size_t end = comma == std::string::npos ? supported.size() : comma;
        if (supported.compare(start, end - start, language) == 0)
            return {language, "_" + language};
        // After the last entry, end + 1 passes the string's size, which ends the loop.
        start = end + 1;
    }
    return {};
}

std::string composeWindowTitle(const std::string& fromFile, const GameSettings& settings) {
    // A title read from the file is used exactly as written.
    if (!fromFile.empty())
        return fromFile;
    return joinNames(settings.titleName, settings.gameName, ": ") + " Collector's Edition";
}

std::string userFolderForGame(const GameSettings& settings, bool streaming) {
    std::string base = applicationDataPath();
    // Without an application data path, the folder is built under the resolved data directory.
    if (base.empty())
        base = resolveDataPath(".");
    return composeUserFolder(base, settings, streaming);
}

LanguageChoice languageForGame(const MConfiguration& config) {
    // Without the setting the supported list is empty, so no language matches and the empty choice
    // is stored.
    Symbol* supported = config.getString(intern("BuildSupportedLanguages"), nullptr);
    LanguageChoice choice = chooseLanguage(readKey("data/language.txt", "Language"), supported ? supported->text : "");
    setLanguage(choice);
    return choice;
}

std::string windowTitleForGame(const GameSettings& settings, const std::string& suffix) {
    std::string path = "data/game_title" + suffix + ".txt";
    // The suffix picks a per-language file, so "_fr" reads "data/game_title_fr.txt".
    return composeWindowTitle(readKey(path.c_str(), "TitleCE"), settings);
}

const std::string& selectedLanguage() { return processLanguage.language; }
const std::string& languageSuffix() { return processLanguage.suffix; }
void setLanguage(const LanguageChoice& choice) { processLanguage = choice; }

} // namespace glint
