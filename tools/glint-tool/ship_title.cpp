/*
 * Reads a shipped game's identity by starting the engine's file services on its folder and reading
 * its configuration as the player does. readShippedGame mounts data.pak, loads the configuration,
 * and takes the title and language from it. It then records the argument placeholder, loads that
 * language's localization table and copies out the requested texts.
 */
#include "ship_title.h"

#include "app/application.h"
#include "resource/config/game_settings.h"
#include "app/user_identity.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"
#include "text/localization.h"

namespace glint::tool {

namespace {

// As get_local_text takes it: the first character of the setting. A
// character beyond ASCII would cut the page's UTF-8 texts apart.
char placeholderOf(const MConfiguration& config) {
    Symbol* chosen = config.getString(sym::BuildLocalizationReplaceChar(), nullptr);
    unsigned char first = chosen ? static_cast<unsigned char>(chosen->text[0]) : 0;
    // A missing setting, or a first byte of 0 or of 0x80 and above, gives '%'.
    return first > 0 && first < 0x80 ? static_cast<char>(first) : '%';
}

} // namespace

ShippedGame readShippedGame(const std::string& gameDir, const std::vector<std::string>& textKeys) {
    ShippedGame game;
    // Returning here leaves the title empty, which marks the folder as unusable.
    if (!systemInit(gameDir.c_str()))
        return game;
    resourceMountArchive(resolveDataPath("data.pak"));
    initSymbols();
    MConfiguration config(kGameConfigPath);
    loadGameConfiguration(config);
    GameSettings settings = readGameSettings(config);
    LanguageChoice language = languageForGame(config);
    game.title = windowTitleForGame(settings, language.suffix);
    game.language = language.language;
    game.placeholder = placeholderOf(config);
    loadLocalization(config, language.suffix.c_str());
    for (const std::string& key : textKeys) {
        // A key the table lacks is left out of texts, so the page keeps its English for it.
        if (const char* text = localizedText(intern(key.c_str())))
            game.texts[key] = text;
    }
    return game;
}

} // namespace glint::tool
