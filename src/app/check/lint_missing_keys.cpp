// Localization keys that a scene or a script uses and a language's table
// lacks: the player would see an empty text in that language only, which
// an author testing in one language never notices.
#include "lint.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "lint_script_keys.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "text/localization.h"

#include <set>
#include <sstream>

namespace glint {

namespace {

// One place that names a key; line is 0 when the key's text cannot be found in the file.
struct KeyUse {
    std::string file;
    int line = 0;
    Symbol* key = nullptr;
};

// The line of a scene key is the first place in the scene file where the key's text appears, which
// may be an earlier mention than the element's own.
void sceneKeys(LintContext& lint, std::vector<KeyUse>& uses) {
    for (MScene* scene : lint.engine.scenes.scenes()) {
        std::string file = sceneFilePath(lint.engine, *scene);
        // A scene with no file path is skipped, since a finding needs a file to point at.
        if (file.empty())
            continue;
        for (MElement* element : scene->elements) {
            const Value* key = element->members.get(sym::text_key());
            // Only non-empty string values count; an element with no text_key or an empty one has
            // nothing to look up.
            if (key && key->isString() && key->symbol()->text[0])
                uses.push_back({file, lint.sources.lineOf(file, key->symbol()->view()), key->symbol()});
        }
    }
}

void scriptKeys(std::vector<KeyUse>& uses) {
    for (const ScriptKeyUse& use : scriptKeyUses()) uses.push_back({use.file, use.line, use.key});
}

} // namespace

// The base table (empty suffix) comes first if it exists, then "_" plus each comma-separated entry
// of BuildSupportedLanguages whose table exists: "fr,,de" with only the "_fr" table present gives
// {"", "_fr"}, since empty entries are dropped.
std::vector<std::string> localizationSuffixes(const MEngine& engine) {
    std::vector<std::string> suffixes;
    if (gameHasFile(localizationPath("")))
        suffixes.push_back("");
    Symbol* supported = engine.app.gameConfig.getString(intern("BuildSupportedLanguages"), nullptr);
    std::istringstream list(supported ? supported->text : "");
    for (std::string language; std::getline(list, language, ',');) {
        std::string suffix = "_" + language;
        if (!language.empty() && gameHasFile(localizationPath(suffix.c_str())))
            suffixes.push_back(suffix);
    }
    return suffixes;
}

void lintMissingKeys(LintContext& lint) {
    std::vector<KeyUse> uses;
    sceneKeys(lint, uses);
    scriptKeys(uses);
    for (const std::string& suffix : localizationSuffixes(lint.engine)) {
        // Each table is loaded before its keys are checked, because localizedText answers from the
        // table loaded last.
        loadLocalization(lint.engine.app.gameConfig, suffix.c_str());
        std::string table = localizationPath(suffix.c_str());
        lint.namedFiles.insert(table);
        // This set is cleared for each language, so every table reports a given key at most once
        // per file, at its first use in the list.
        std::set<std::pair<std::string, Symbol*>> reported;
        for (const KeyUse& use : uses)
            if (!localizedText(use.key) && reported.insert({use.file, use.key}).second)
                lint.report.error(use.file, use.line,
                                  std::string("key \"") + use.key->text + "\" is missing from " + table);
    }
}

} // namespace glint
