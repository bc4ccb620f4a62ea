// The script scope of a scene in a saved game: its variables, the members
// of its arrays, its tasks with their sub-tasks, signals, functions and
// pending delayed calls.
#include <cstring>
#include <string>

#include "save_names.h"
#include "save_state.h"
#include "save_trace.h"
#include "save_values.h"
#include "scene/elements/element.h"
#include "script/values/array_object.h"
#include "script/compiler/declarations.h"
#include "script/heap/heap.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// A file with more delayed calls in one scope, or more arguments in one
// call, than any game makes is damaged.
constexpr int32_t kMaxSavedDelayedCalls = 1 << 16;
// Reads or writes the script scope record of one scene in a saved game, with one set of functions
// serving both directions through SaveStream. scopeRecord fixes the section order: plain
// variables, array members, tasks with their sub-tasks, signals, functions, then delayed calls.
// Each named section is a run of records ended by a null name field, while delayed calls are
// preceded by their count. When reading, a record whose target is missing, or any record during a
// probe, is still read in full into a null destination or scratch value, so later sections stay
// aligned. While reading, an attached trace also builds a readable listing.
constexpr int32_t kMaxSavedArguments = 255;

// Array variables are named with a trailing "[]"; a null name or one shorter than two characters
// is never an array.
bool endsWithBrackets(const Symbol* name) {
    return name && name->length >= 2 && std::memcmp(name->text + name->length - 2, "[]", 2) == 0;
}

// The name's own first character (after the "?" of a profile name) is a
// lowercase letter or "_", and the switches select it.
bool selected(const Symbol* name, bool infoNames, bool otherNames) {
    // A null or empty name is never selected, whichever switches are on.
    if (!name || name->length == 0)
        return false;
    bool info = name->text[0] == '?';
    if (info ? !infoNames : !otherNames)
        return false;
    // A bare "?" yields 0 here and is rejected; for example "?score" passes when infoNames is set,
    // while "Score" fails on its uppercase letter.
    char c = info ? (name->length > 1 ? name->text[1] : 0) : name->text[0];
    return (c >= 'a' && c <= 'z') || c == '_';
}

// An item holding an array, instance or method counts as a change even when unchanged() holds for
// it; null slots are skipped, and if no item decides, the array's own members are checked.
bool arrayHasChanges(const ArrayObject& array) {
    for (Value* cell : array.items) {
        if (!cell)
            continue;
        if (!cell->unchanged() || cell->is(ValueType::Array) || cell->is(ValueType::Instance) ||
            cell->is(ValueType::Method))
            return true;
    }
    return hasChangedValues(array.members);
}

// An array's items in the variable section: changed items only.
bool arrayItems(SaveStream& s, ArrayObject* array) { return arrayContent(s, array, true, false); }

// A section listed as one object of the readable listing.
template <class F> bool traced(SaveStream& s, const char* key, F section) {
    // The listing is built only while reading, so a writing stream with a trace adds nothing to
    // it.
    bool listed = s.trace && s.reading();
    if (listed)
        s.trace->beginObject(key);
    bool ok = section();
    // On failure the object is left open; the false result ends the whole record anyway.
    if (ok && listed)
        s.trace->endObject();
    return ok;
}

// Writing a null name emits the terminator that every name-driven read loop stops on.
bool endOfSection(SaveStream& s) {
    Symbol* none = nullptr;
    return s.nameField(none);
}

// Only plain-kind variables are saved here; members of arrays of every kind go to
// arrayMembersSection.
bool writeVariables(SaveStream& s, Scope& scope, bool infoNames, bool otherNames) {
    for (VariableEntry* entry : scope.list(KindPlain)) {
        Symbol* name = entry->name;
        if (!selected(name, infoNames, otherNames))
            continue;
        // An array variable is written under its name with only its changed items, and only when
        // arrayHasChanges finds something.
        if (entry->array) {
            if (!arrayHasChanges(*entry->array))
                continue;
            if (!s.nameField(name) || !arrayItems(s, entry->array))
                return false;
        } else if (!entry->cell->unchanged() && !leftOutOfSave(s, *entry->cell, name)) {
            if (!s.nameField(name) || !valueRecord(s, *entry->cell))
                return false;
        }
    }
    return endOfSection(s);
}

// Reads name and value pairs until the null name written by endOfSection.
bool readVariables(SaveStream& s, Scope* scope, bool infoNames, bool otherNames, SaveKeyLookup* lookup) {
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            return true;
        // In lookup mode nothing is stored into the scope, so every value lands in scratch, where
        // the key comparison below can copy it out.
        bool applies = scope && !s.probe && !lookup && selected(name, infoNames, otherNames);
        Value* cell = applies ? findVariable(*scope, KindPlain, name, nullptr, true) : nullptr;
        // An array record is consumed even when no array was found, because skipping it would
        // misalign the stream.
        if (endsWithBrackets(name)) {
            ArrayObject* array = cell && cell->is(ValueType::Array) ? cell->as<ArrayObject>() : nullptr;
            if (s.trace)
                s.trace->beginObject(name->text);
            if (!arrayItems(s, array))
                return false;
            if (s.trace)
                s.trace->endObject();
            continue;
        }
        Value scratch;
        if (!valueRecord(s, cell ? *cell : scratch))
            return false;
        // Matches a profile name "?" plus the key; for key "gold" (length 4) only the name "?gold"
        // (length 5) copies the value into the result.
        if (lookup && lookup->result && lookup->key && name->length == lookup->key->length + 1 &&
            name->text[0] == '?' && std::memcmp(name->text + 1, lookup->key->text, lookup->key->length) == 0)
            *lookup->result = scratch;
        if (s.trace)
            s.trace->field(name->view(), s.trace->lastValue);
    }
}

// Each record holds the variable's name, its kind as one byte, and the array's members; arrays
// without changed members or without a saved name are left out.
bool arrayMembersSection(SaveStream& s, Scope* scope) {
    if (s.writing()) {
        for (int kind = 0; kind < kVariableKinds; ++kind) {
            for (VariableEntry* entry : scope->list(kind)) {
                if (!entry->array || !savedName(entry->name) || !hasChangedValues(entry->array->members))
                    continue;
                Symbol* name = entry->name;
                uint8_t kindByte = static_cast<uint8_t>(kind);
                if (!s.nameField(name) || !s.byteField(kindByte) || !propertyList(s, &entry->array->members, true))
                    return false;
            }
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        uint8_t kind = 0;
        if (!s.nameField(name))
            return false;
        if (!name)
            return true;
        if (!s.byteField(kind))
            return false;
        // A kind byte at or above kVariableKinds cannot come from writing and fails the read.
        if (kind >= kVariableKinds)
            return s.fail();
        ArrayObject* array = nullptr;
        // Only "[]" names are looked up; for any other name, or while probing, the members are
        // read and dropped.
        if (scope && !s.probe && endsWithBrackets(name)) {
            Value* cell = findVariable(*scope, kind, name, nullptr, true);
            array = cell && cell->is(ValueType::Array) ? cell->as<ArrayObject>() : nullptr;
        }
        if (s.trace)
            s.trace->beginObject(name->text);
        if (!propertyList(s, array ? &array->members : nullptr, true))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
}

// Tasks, signals and functions are found by their variable of that kind.
template <class T> T* objectVariable(SaveStream& s, Scope* scope, int kind, Symbol* name, ValueType type) {
    if (!scope || s.probe)
        return nullptr;
    Value* cell = findVariable(*scope, kind, name, nullptr, true);
    return cell && cell->is(type) ? cell->as<T>() : nullptr;
}

// A task of the scene whose record is read, through the game's renames;
// one this version lacks is reported.
ScriptTask* savedTask(SaveStream& s, Scope* scope, Symbol* saved) {
    // Renames are resolved against the scene whose record is being read.
    Symbol* scene = s.names ? s.names->recordScene : nullptr;
    ScriptTask* task =
        objectVariable<ScriptTask>(s, scope, KindTask, s.names ? s.names->task(scene, saved) : saved, ValueType::Task);
    if (!task && scope && !s.probe && s.names)
        s.names->lacks(RenameKind::Task, scene, saved);
    return task;
}

// Only tasks that taskChanged reports are written, each as a top-level record that carries its
// sub-tasks.
bool tasksSection(SaveStream& s, Scope* scope) {
    if (s.trace && s.reading())
        s.trace->beginObject("tasks");
    if (s.writing()) {
        for (ScriptTask* task : scope->tasks) {
            if (!taskChanged(*task))
                continue;
            Symbol* name = task->name;
            if (!s.nameField(name) || !taskRecord(s, task, true))
                return false;
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        if (s.trace)
            s.trace->beginObject(name->text);
        // A null task from savedTask still has its record read, keeping the stream aligned.
        if (!taskRecord(s, savedTask(s, scope, name), true))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
    if (s.trace)
        s.trace->endObject();
    return true;
}

// A signal is written when it is still counting down or its members changed.
bool signalsSection(SaveStream& s, Scope* scope) {
    if (s.writing()) {
        for (ScriptSignal* signal : scope->signals) {
            if (signal->countdown <= 0 && !hasChangedValues(signal->members))
                continue;
            Symbol* name = signal->name;
            if (!s.nameField(name) || !s.intField(signal->countdown) || !propertyList(s, &signal->members, true))
                return false;
        }
        return endOfSection(s);
    }
    // The saved game holds every signal that was counting down; one that a
    // fresh run's "init" handlers started had run out before the save.
    if (scope && !s.probe)
        for (ScriptSignal* signal : scope->signals)
            signal->countdown = 0;
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            return true;
        ScriptSignal* signal = objectVariable<ScriptSignal>(s, scope, KindSignal, name, ValueType::Signal);
        int32_t countdown = 0;
        if (!s.intField(countdown))
            return false;
        if (s.trace) {
            s.trace->beginObject(name->text);
            s.trace->field("countdown", std::to_string(countdown));
            s.trace->beginObject("variables");
        }
        if (!propertyList(s, signal ? &signal->members : nullptr, true))
            return false;
        if (s.trace) {
            s.trace->endObject();
            s.trace->endObject();
        }
        // The saved countdown is applied only after its members have been read successfully.
        if (signal)
            signal->countdown = countdown;
    }
}

// Only a function's members are saved; functions whose members are unchanged are skipped.
bool functionsSection(SaveStream& s, Scope* scope) {
    if (s.writing()) {
        for (ScriptFunction* function : scope->functions) {
            if (!hasChangedValues(function->members))
                continue;
            Symbol* name = function->name;
            if (!s.nameField(name) || !propertyList(s, &function->members, true))
                return false;
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            return true;
        ScriptFunction* function = objectVariable<ScriptFunction>(s, scope, KindFunction, name, ValueType::Function);
        if (s.trace)
            s.trace->beginObject(name->text);
        if (!propertyList(s, function ? &function->members : nullptr, true))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
}

// A pending call_fx: its scope, the ticks left, the function and copies of
// its arguments. A method's call is stored as its function's.
bool delayedCallRecord(SaveStream& s, DelayedCall* call, Scope* into) {
    // When reading, call is null and these locals are filled from the stream instead.
    Scope* owner = call ? call->scope : nullptr;
    int32_t remaining = call ? call->remaining : 0;
    ScriptFunction* function = nullptr;
    if (call && call->target.is(ValueType::Function))
        function = call->target.as<ScriptFunction>();
    else if (call && call->target.is(ValueType::Method) && call->target.pointer)
        function = call->target.as<ScriptMethod>()->function;
    int32_t count = call ? static_cast<int32_t>(call->arguments.size()) : 0;
    if (!scopeReference(s, owner) || !s.intField(remaining) || !functionReference(s, function))
        return false;
    // The function's listing text is captured now, before the later fields overwrite the trace's
    // last value.
    std::string functionText = s.trace && s.reading() ? s.trace->lastValue : std::string();
    if (!s.intField(count))
        return false;
    // A count outside 0 to kMaxSavedArguments marks the file as damaged.
    if (s.reading() && (count < 0 || count > kMaxSavedArguments))
        return s.fail();
    if (s.writing()) {
        // A method argument keeps its place as none.
        for (Value& argument : call->arguments) {
            // Keeping a left-out argument as an empty value keeps every other argument in its
            // position.
            Value stored = leftOutOfSave(s, argument, function ? function->name : nullptr) ? Value() : argument;
            if (!valueRecord(s, stored))
                return false;
        }
        return true;
    }
    // Arguments are read even when no call will be made, so the stream stays in step.
    std::vector<Value> arguments(static_cast<size_t>(count));
    for (Value& argument : arguments)
        if (!valueRecord(s, argument))
            return false;
    // A call whose function could not be resolved is read and dropped.
    if (into && !s.probe && function) {
        DelayedCall* made = script().newDelayedCall();
        // A call saved without its own scope runs in the scope being read.
        made->scope = owner ? owner : into;
        // Any count at or below 0 is due at the next pass; the pass counts
        // down before it looks, so the lowest count must not go below.
        made->remaining = remaining < 0 ? 0 : remaining;
        made->target = Value::fromPointer(ValueType::Function, function);
        made->arguments = std::move(arguments);
        into->delayedCalls.push_back(made);
    }
    if (s.trace) {
        s.trace->beginObject(nullptr);
        s.trace->field("function", functionText);
        s.trace->field("remaining", std::to_string(remaining));
        s.trace->endObject();
    }
    return true;
}

// Unlike the other sections, this one starts with a count rather than ending with a null name.
bool delayedCallsSection(SaveStream& s, Scope* scope) {
    int32_t count = s.writing() ? static_cast<int32_t>(scope->delayedCalls.size()) : 0;
    if (!s.intField(count))
        return false;
    if (s.writing()) {
        for (DelayedCall* call : scope->delayedCalls)
            if (!delayedCallRecord(s, call, nullptr))
                return false;
        return true;
    }
    if (count < 0 || count > kMaxSavedDelayedCalls)
        return s.fail();
    // The saved calls take the place of those a fresh run's "init" handlers
    // made: the saved game holds all that were still waiting.
    if (scope && !s.probe) {
        // Calls already queued are released before the list is cleared, so the saved calls replace
        // them rather than join them.
        for (DelayedCall* call : scope->delayedCalls)
            script().releaseDelayedCall(call);
        scope->delayedCalls.clear();
    }
    if (s.trace)
        s.trace->beginArray("delayed_calls");
    // Each record is read with a null call and the scope as destination, so delayedCallRecord
    // builds a new call.
    for (int32_t i = 0; i < count; ++i)
        if (!delayedCallRecord(s, nullptr, scope))
            return false;
    if (s.trace)
        s.trace->endArray();
    return true;
}

// Sub-tasks are the task instances in task->instances, saved under the name of their element;
// formats from 105 add a runtime byte.
bool subTaskSection(SaveStream& s, ScriptTask* task) {
    if (s.writing()) {
        if (task->instances) {
            for (Value* cell : task->instances->items) {
                if (!cell || !cell->is(ValueType::Task) || !cell->pointer)
                    continue;
                ScriptTask* sub = cell->as<ScriptTask>();
                // An instance with no element cannot be saved by name, and an unchanged one is not
                // needed.
                if (!sub->element || !taskChanged(*sub))
                    continue;
                Symbol* name = sub->element->name;
                uint8_t runtime = sub->runtimeInstance;
                if (!s.nameField(name) || (s.formatVersion >= 105 && !s.byteField(runtime)) ||
                    !taskRecord(s, sub, false))
                    return false;
            }
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        uint8_t runtime = 0;
        if (!s.nameField(name))
            return false;
        if (!name)
            return true;
        // Files before format 105 have no runtime byte, so runtime stays 0 and no instance is
        // created for them.
        if (s.formatVersion >= 105 && !s.byteField(runtime))
            return false;
        ScriptTask* sub = nullptr;
        if (task && !s.probe && task->scope) {
            Symbol* scene = s.names ? s.names->recordScene : nullptr;
            // The element is looked up in the task's own scope, through the element renames of the
            // scene being read.
            Value* cell =
                findVariable(*task->scope, KindElement, s.names ? s.names->element(scene, name) : name, nullptr, false);
            ScriptElement* element = cell && cell->is(ValueType::Element) ? cell->as<ScriptElement>() : nullptr;
            if (!element && s.names)
                s.names->lacks(RenameKind::Element, scene, name);
            // The last instance bound to that element wins if several match.
            if (element && task->instances)
                for (Value* item : task->instances->items)
                    if (item && item->is(ValueType::Task) && item->pointer &&
                        item->as<ScriptTask>()->element == element)
                        sub = item->as<ScriptTask>();
            // A missing instance is created only when the save marks it as made at run time.
            if (!sub && runtime && element)
                sub = createTaskInstance(task, element, true);
        }
        if (s.trace)
            s.trace->beginObject(name->text);
        if (!taskRecord(s, sub, false))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
}

} // namespace

// A task on an element flagged kElementRuntime never counts as changed, and neither do its
// sub-tasks through it.
bool taskChanged(const ScriptTask& task) {
    auto* element = dynamic_cast<const MElement*>(task.element);
    if (element && element->hasFlag(kElementRuntime))
        return false;
    if (task.state != task.baselineState || task.hovered || task.handler != task.baselineHandler ||
        task.blocker != task.baselineBlocker || hasChangedValues(task.members))
        return true;
    // A task also counts as changed when any element-bound sub-instance does, checked recursively.
    if (task.instances)
        for (Value* cell : task.instances->items)
            if (cell && cell->is(ValueType::Task) && cell->pointer && cell->as<ScriptTask>()->element &&
                taskChanged(*cell->as<ScriptTask>()))
                return true;
    return false;
}

// Writes one byte: low four bits the state, 0x10 runtime instance, 0x20 handler differs from
// baseline, 0x40 blocker differs, 0x80 hovered; for example state 3, hovered, with a new handler
// gives 0xA3.
bool taskRecord(SaveStream& s, ScriptTask* task, bool topLevel) {
    uint8_t bits = 0;
    ScriptTask* blocker = nullptr;
    ScriptFunction* handler = nullptr;
    if (s.writing()) {
        blocker = task->blocker;
        handler = task->handler;
        bits = static_cast<uint8_t>(task->state & 0xF);
        bits |= task->runtimeInstance ? 0x10 : 0;
        bits |= task->handler != task->baselineHandler ? 0x20 : 0;
        bits |= task->blocker != task->baselineBlocker ? 0x40 : 0;
        bits |= task->hovered ? 0x80 : 0;
    }
    if (!s.byteField(bits))
        return false;
    // Before format 102 the blocker and handler were stored as full values rather than references.
    bool old = s.reading() && s.formatVersion < 102;
    if (bits & 0x40) {
        Value v;
        if (old ? !valueRecord(s, v) : !taskReference(s, blocker))
            return false;
        if (old)
            blocker = v.is(ValueType::Task) ? v.as<ScriptTask>() : nullptr;
    }
    // Files before format 100 hold no handler field even when the bit is set.
    if ((bits & 0x20) && !(s.reading() && s.formatVersion < 100)) {
        Value v;
        if (old ? !valueRecord(s, v) : !functionReference(s, handler))
            return false;
        if (old)
            handler = v.is(ValueType::Function) ? v.as<ScriptFunction>() : nullptr;
    }
    // The task is changed only on a real read; while writing or probing target is null.
    ScriptTask* target = s.reading() && !s.probe ? task : nullptr;
    if (s.trace && s.reading()) {
        s.trace->field("state", SaveTrace::quote(taskStateText(bits & 0xF)));
        s.trace->beginObject("variables");
    }
    if (!propertyList(s, target ? &target->members : s.writing() ? &task->members : nullptr, true))
        return false;
    if (s.trace && s.reading())
        s.trace->endObject();
    if (target) {
        target->hovered = (bits & 0x80) ? 1 : 0;
        // The runtime bit is applied only from format 105, the first format in which it is
        // written.
        if (s.formatVersion >= 105)
            target->runtimeInstance = (bits & 0x10) ? 1 : 0;
        // oldState keeps the state being replaced unless that state is TaskExecuted.
        if (target->state != TaskExecuted)
            target->oldState = target->state;
        target->state = bits & 0xF;
        if (bits & 0x40)
            target->blocker = blocker;
        if (bits & 0x20)
            target->handler = handler;
    }
    // Sub-tasks are written only under top-level tasks, so nesting stops after one level.
    if (!topLevel)
        return true;
    if (s.trace && s.reading())
        s.trace->beginObject("sub_tasks");
    // When reading, target is null during a probe, so the sub-task records are consumed without
    // being applied.
    bool ok = subTaskSection(s, s.writing() ? task : target);
    if (ok && s.trace && s.reading())
        s.trace->endObject();
    return ok;
}

// Dispatches on direction; writing needs a scope, while reading accepts null and then only
// consumes.
bool variableSection(SaveStream& s, Scope* scope, bool infoNames, bool otherNames, SaveKeyLookup* lookup) {
    return s.writing() ? writeVariables(s, *scope, infoNames, otherNames)
                       : readVariables(s, scope, infoNames, otherNames, lookup);
}

bool scopeRecord(SaveStream& s, Scope* scope) {
    // A probing read gets a null scope, so every section below parses without changing anything.
    Scope* target = s.reading() && s.probe ? nullptr : scope;
    if (s.trace && s.reading())
        s.trace->beginObject("variables");
    // Only names without the "?" profile prefix belong to a scene's variable section.
    if (!variableSection(s, target, false, true))
        return false;
    if (s.trace && s.reading())
        s.trace->endObject();
    // The sections run in this fixed order, and the first failure stops the rest.
    return traced(s, "array_members", [&] { return arrayMembersSection(s, target); }) && tasksSection(s, target) &&
           traced(s, "signals", [&] { return signalsSection(s, target); }) &&
           traced(s, "functions", [&] { return functionsSection(s, target); }) && delayedCallsSection(s, target);
}

} // namespace glint
