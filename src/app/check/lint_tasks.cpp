// Tasks that can never run. The pointer's targets are a scene's enabled
// tasks in the order its scripts declare them, and the first whose element
// is hit takes the pointer event, whatever kind of event it waits for: a
// later task on the same element gets no click, look or use while the
// earlier one is enabled. Two tasks count as enabled together when both
// are once the init blocks have run, or when one block enables both.
// And an item in its panel takes no other item: a click on it while one
// is carried puts the carried one back.
#include "lint.h"

#include "app/run/engine.h"
#include "game/inventory/inventory.h"
#include "scene/elements/element.h"
#include "script/compiler/declarations.h"
#include "script/interpreter/interpreter.h"
#include "script/script_error.h"
#include "script/script_system.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace glint {

namespace {

using Pair = std::pair<const ScriptTask*, const ScriptTask*>;

Pair ordered(const ScriptTask* a, const ScriptTask* b) { return a < b ? Pair{a, b} : Pair{b, a}; }

// The tasks and instances that take pointer events in the scene, in the
// order the task pass offers them.
std::vector<const ScriptTask*> pointerOrder(Scope& scope) {
    ScriptSystem& s = script();
    std::vector<const ScriptTask*> order;
    for (NodeRef ref = scope.topLevel; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        if (statement.command() == KwTask || statement.command() == KwAction) {
            if (ScriptTask* task = declaredTask(statement, scope)) {
                if (task->instances && !task->instances->items.empty())
                    forEachTaskInstance(task, [&](ScriptTask* instance) { order.push_back(instance); });
                else
                    order.push_back(task);
            }
        }
        ref = statement.info().next;
    }
    return order;
}

// The tasks a statement enables: its task, or every instance of it.
std::vector<const ScriptTask*> enabledBy(Statement statement) {
    std::vector<const ScriptTask*> tasks;
    if (statement.command() != KwEnable || statement.written() < 1)
        return tasks;
    const Value target = readCell(*statement.arg(0));
    if (!target.is(ValueType::Task) || !target.pointer)
        return tasks;
    ScriptTask* task = target.as<ScriptTask>();
    tasks.push_back(task);
    forEachTaskInstance(task, [&](ScriptTask* instance) { tasks.push_back(instance); });
    return tasks;
}

// Pairs of tasks that one block of the scene's scripts enables.
std::set<Pair> enabledTogether(Scope& scope) {
    ScriptSystem& s = script();
    std::set<Pair> pairs;
    auto walk = [&](auto&& self, NodeRef list) -> void {
        std::vector<const ScriptTask*> enabled;
        for (NodeRef ref = list; !ref.empty();) {
            Statement statement = s.store.statement(ref);
            for (const ScriptTask* task : enabledBy(statement)) enabled.push_back(task);
            if (Block* block = statement.block())
                self(self, block->first);
            ref = statement.info().next;
        }
        for (size_t i = 0; i < enabled.size(); ++i)
            for (size_t j = i + 1; j < enabled.size(); ++j) pairs.insert(ordered(enabled[i], enabled[j]));
    };
    walk(walk, scope.topLevel);
    return pairs;
}

// What a use task waits for is an item (or an array holding one).
std::string itemUsed(const Value& wanted) {
    if (wanted.is(ValueType::Item) && wanted.pointer)
        return std::string("^") + wanted.as<ScriptItem>()->name->text;
    if (wanted.is(ValueType::Array) && wanted.pointer)
        for (const Value* cell : wanted.as<ArrayObject>()->items)
            if (cell && cell->is(ValueType::Item))
                return "those items";
    return {};
}

const ScriptElement* elementAmong(ScriptTask& task, const std::set<const ScriptElement*>& elements) {
    const ScriptElement* found = elements.count(task.element) ? task.element : nullptr;
    forEachTaskInstance(&task, [&](ScriptTask* instance) {
        if (!found && elements.count(instance->element))
            found = instance->element;
    });
    return found;
}

} // namespace

void lintUsesOnItems(LintContext& lint) {
    ScriptSystem& s = script();
    std::set<const ScriptElement*> items;
    for (const auto& item : lint.engine.inventory->items)
        if (item->element)
            items.insert(item->element);
    std::set<const TaskDescription*> told;
    for (ScriptScene* scene : s.scenes)
        for (ScriptTask* task : scene->scope.tasks) {
            const std::string used = task->description ? itemUsed(task->description->usingObject) : "";
            const ScriptElement* item = used.empty() ? nullptr : elementAmong(*task, items);
            if (!item || !told.insert(task->description).second)
                continue;
            const SourcePlace place = s.store.placeOf(task->description->declaration);
            const ScriptSource* file = s.sources.at(place.source - 1);
            if (!file || file->path.empty())
                continue;
            lint.report.warning(file->path, place.line,
                                std::string("task ") + (task->parent ? task->parent : task)->name->text +
                                    " never runs: $" + item->name->text +
                                    " is an item in the inventory panel, where a click with an item in the hand "
                                    "puts that item back; use " + used + " on an element of the item's close-up, "
                                    "the scene " + item->name->text + ", instead");
        }
}

void lintShadowedTasks(LintContext& lint) {
    ScriptSystem& s = script();
    for (ScriptScene* scene : s.scenes) {
        Scope& scope = scene->scope;
        const std::vector<const ScriptTask*> order = pointerOrder(scope);
        const std::set<Pair> together = enabledTogether(scope);
        std::set<const TaskDescription*> told;
        for (size_t later = 0; later < order.size(); ++later) {
            const ScriptTask* task = order[later];
            for (size_t earlier = 0; earlier < later; ++earlier) {
                const ScriptTask* first = order[earlier];
                if (!task->element || first->element != task->element || first->description == task->description)
                    continue;
                const bool bothEnabled = first->state == TaskEnabled && task->state == TaskEnabled;
                if (!bothEnabled && !together.count(ordered(first, task)))
                    continue;
                if (!task->description || !told.insert(task->description).second)
                    break;
                const SourcePlace place = s.store.placeOf(task->description->declaration);
                const ScriptSource* file = s.sources.at(place.source - 1);
                if (!file || file->path.empty())
                    break;
                const char* name = task->parent ? task->parent->name->text : task->name->text;
                const char* other = first->parent ? first->parent->name->text : first->name->text;
                lint.report.warning(file->path, place.line,
                                    std::string("task ") + name + " never runs while " + other +
                                        " is enabled: both are on $" + task->element->name->text + ", and " + other +
                                        ", declared first, takes every click, look and use of it; enable only one "
                                        "of them at a time");
                break;
            }
        }
    }
}

} // namespace glint
