// Names that scripts use and nothing gives: an element or a group that its
// scene lacks, a sound of no sound list, an item the inventory lacks, a
// scene the registry lacks. Each name becomes a variable where a script
// names it first, and stays empty: the commands that get it do nothing,
// silently. Functions, tasks, signals and classes that nothing defines are
// told by linking itself.
#include "lint.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "scene/letter/letter_scene.h"
#include "scene/scene.h"

#include "script/compiler/declarations.h"
#include "script/interpreter/inline_commands.h"
#include "script/script_error.h"
#include "script/script_system.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace glint {

namespace {

constexpr VariableKind kSceneKinds[] = {KindElement, KindGroup, KindSound};
constexpr VariableKind kGlobalKinds[] = {KindItem, KindScene};

// The cells that set and the other commands computing in place write: a
// variable a script fills holds what it is given, not what a scene has.
std::set<const Value*> writtenCells() {
    std::set<const Value*> cells;
    ScriptSystem& s = script();
    auto walk = [&](auto&& self, NodeRef list) -> void {
        for (NodeRef ref = list; !ref.empty();) {
            Statement statement = s.store.statement(ref);
            if (isArithmetic(statement.command()) && statement.cells() > 0 &&
                statement.arg(0)->is(ValueType::Reference))
                cells.insert(statement.arg(0)->as<Value>());
            if (Block* block = statement.block())
                self(self, block->first);
            ref = statement.info().next;
        }
    };
    for (ScriptScene* scene : s.scenes) walk(walk, scene->scope.topLevel);
    return cells;
}

// One name at one place; a script that several scenes compile names it in
// each of them.
struct Unresolved {
    std::vector<std::string> scenes;
    bool mayBeMeant = false;
};

using Key = std::tuple<int32_t, int32_t, const Symbol*, int>;

// The languages a letter-coded file has variants for: the codes after '#'
// in its object lines ("O lamp#fr").
std::set<std::string> letterLanguages(std::string_view text) {
    std::set<std::string> languages;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty() || line[0] != 'O')
            continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        line = line.substr(0, kMaxLetterArgument); // as the reader cuts it
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            languages.emplace(line.substr(hash + 1));
    }
    return languages;
}

// The elements a scene file gives in some language: the names of its
// variants as the loader makes them in each language it has (copies of
// "lamp*2#fr" included).
class LanguageVariants {
public:
    explicit LanguageVariants(LintContext& lint) : lint_(lint) {}

    bool has(const std::string& file, const Symbol* name) {
        const std::string& text = lint_.sources.text(file);
        if (lint_.engine.app.settings.supportMScene)
            return text.find("\"" + std::string(name->text) + "#") != std::string::npos;
        auto [names, fresh] = letterNames_.try_emplace(file);
        if (fresh)
            for (const std::string& language : letterLanguages(text)) {
                LetterSceneSettings settings;
                settings.language = language;
                for (const LetterElement& e : readLetterScene(text.data(), text.size(), settings).elements)
                    names->second.insert(e.name);
            }
        return names->second.count(name->text) > 0;
    }

private:
    LintContext& lint_;
    std::map<std::string, std::set<std::string>> letterNames_;
};

} // namespace

void lintReferences(LintContext& lint) {
    ScriptSystem& s = script();
    const std::set<const Value*> written = writtenCells();
    std::map<const Scope*, std::string> sceneFiles;
    for (MScene* scene : lint.engine.scenes.scenes()) sceneFiles[&scene->scope] = sceneFilePath(lint.engine, *scene);
    // An element of another language ("lamp#fr") is missing in this one
    // on purpose.
    LanguageVariants variants(lint);
    auto otherLanguage = [&](const Scope& scope, const Symbol* name) {
        auto file = sceneFiles.find(&scope);
        return file != sceneFiles.end() && !file->second.empty() && variants.has(file->second, name);
    };
    std::map<Key, Unresolved> found;
    auto collect = [&](Scope& scope, VariableKind kind) {
        for (const VariableEntry* entry : scope.list(kind)) {
            if (entry->array || !entry->mention.known() || !entry->cell || !entry->cell->isNone() ||
                written.count(entry->cell))
                continue;
            Unresolved& u = found[{entry->mention.source, entry->mention.line, entry->name, kind}];
            u.scenes.push_back(scope.sceneName());
            u.mayBeMeant |= kind == KindElement && otherLanguage(scope, entry->name);
        }
    };
    for (ScriptScene* scene : s.scenes)
        for (VariableKind kind : kSceneKinds) collect(scene->scope, kind);
    for (VariableKind kind : kGlobalKinds) collect(s.global(), kind);
    for (const auto& [key, u] : found) {
        const auto [source, line, name, kind] = key;
        const ScriptSource* file = s.sources.at(source - 1);
        if (!file || file->path.empty())
            continue;
        const std::string what = unresolvedNameText(kind, name, u.scenes);
        // A script that several scenes compile (common_all, an include) may
        // name what only some of them have.
        if (file->useCount > 1)
            lint.report.warning(file->path, line, what + " (" + file->name->text + " is compiled into several scenes)");
        else if (u.mayBeMeant)
            lint.report.warning(file->path, line, what + " in this language");
        else
            lint.report.error(file->path, line, what);
    }
}

} // namespace glint
