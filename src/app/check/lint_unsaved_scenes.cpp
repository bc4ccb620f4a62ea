// Scenes whose progress every continued game loses. A saved game holds only
// the scenes whose Is_serializable is above 0.5; any other scene comes back
// as it loaded, so what the player completed there is to do again (and a
// found thing is there to find again).
//
// A task the player completes is one on an element (the player clicks it,
// looks at it or uses something on it) that is declared with `task`, which
// ends Completed once it has run (a find, a use), or an `action` whose `do`
// block sets the state of a task of its own scene with complete, ignore,
// enable or disable (a portal that opens a way for good, a lever that
// disables itself). Other actions leave nothing of that scene a save would
// keep: they run again as they ran (a portal's goto, a remark).
// Interface scenes (under data/_interface) are the game's own, not the
// player's progress.
#include "lint.h"

#include "app/run/engine.h"
#include "game/save/save_state.h"
#include "resource/config/configuration.h"
#include "scene/scene.h"
#include "script/commands/commands.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace glint {

namespace {

bool onElement(ScriptTask& task) {
    bool any = task.element != nullptr;
    forEachTaskInstance(&task, [&](ScriptTask* instance) { any |= instance->element != nullptr; });
    return any;
}

// A state set on a task of another scene is kept, or lost, with that scene.
bool setsOwnState(Statement statement, const Scope& scope) {
    const int command = statement.command();
    if (command != KwComplete && command != KwIgnore && command != KwEnable && command != KwDisable)
        return false;
    if (statement.written() < 1)
        return true; // the running task itself
    const Value target = readCell(*statement.arg(0));
    return target.is(ValueType::Task) && target.pointer && target.as<ScriptTask>()->scope == &scope;
}

bool setsTaskStates(NodeRef list, const Scope& scope) {
    ScriptSystem& s = script();
    for (NodeRef ref = list; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        if (setsOwnState(statement, scope))
            return true;
        if (Block* block = statement.block(); block && setsTaskStates(block->first, scope))
            return true;
        ref = statement.info().next;
    }
    return false;
}

bool playerCompletes(ScriptTask& task) {
    if (!task.description || !onElement(task))
        return false;
    if (task.description->mandatory)
        return true;
    if (task.description->doNode.empty())
        return false;
    Block* body = script().store.statement(task.description->doNode).block();
    return body && setsTaskStates(body->first, *task.scope);
}

// The script the line goes into: the scene's own, else the one its folder
// would hold.
std::string ownScriptPath(const MScene& scene) {
    const std::string_view name = scene.name->view();
    const std::string_view base = name.substr(name.rfind('.') == std::string_view::npos ? 0 : name.rfind('.') + 1);
    if (const ScriptSource* own = script().sources.loaded(intern(std::string(base))); own && !own->path.empty())
        return own->path;
    return std::string(scene.folder->text) + "/" + std::string(base) + ".script";
}

std::string namesOf(const std::vector<ScriptTask*>& tasks) {
    constexpr size_t kNamed = 3;
    std::string names;
    for (size_t i = 0; i < tasks.size() && i < kNamed; ++i)
        names += (i ? ", " : "") + std::string(tasks[i]->name->text);
    if (tasks.size() > kNamed)
        names += " and " + std::to_string(tasks.size() - kNamed) + " more";
    return names;
}

} // namespace

std::string whyNotSaved(const MScene& scene) {
    const Value& flag = scene.cells.isSerializable;
    if (!flag.isNumber())
        return "it sets no Is_serializable";
    char number[32];
    std::snprintf(number, sizeof number, "%g", flag.number);
    return std::string("its Is_serializable is ") + number;
}

void lintUnsavedScenes(LintContext& lint) {
    ScriptSystem& s = script();
    for (MScene* scene : lint.engine.scenes.scenes()) {
        if (!scene->flags.gameplay || sceneSaved(*scene))
            continue;
        std::vector<ScriptTask*> completed;
        for (ScriptTask* task : scene->scope.tasks)
            if (playerCompletes(*task))
                completed.push_back(task);
        if (completed.empty())
            continue;
        // In the order the scripts declare them, whatever mentioned them first.
        auto placeOf = [&](const ScriptTask* task) {
            const SourcePlace place = s.store.placeOf(task->description->declaration);
            return std::pair(place.source, place.line);
        };
        std::stable_sort(completed.begin(), completed.end(),
                         [&](const ScriptTask* a, const ScriptTask* b) { return placeOf(a) < placeOf(b); });
        const SourcePlace place = s.store.placeOf(completed.front()->description->declaration);
        const ScriptSource* file = s.sources.at(place.source - 1);
        const std::string script = ownScriptPath(*scene);
        lint.report.warning(file && !file->path.empty() ? file->path : script, file ? place.line : 1,
                            "scene " + std::string(scene->name->text) + " is not saved (" + whyNotSaved(*scene) +
                                "): every continued game loses what the player completes there (" +
                                namesOf(completed) + "); add the line \"def #Is_serializable 1\" at the top of " +
                                script);
    }
}

} // namespace glint
