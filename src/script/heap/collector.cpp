/*
 * Marks reachable script objects with an explicit stack, pending_, instead of recursion. The entry
 * points push values, and drain pops each one into markContents, which marks the object and pushes
 * what it references. Pooled objects keep their mark in their pool slot. Value cells use the
 * Marked flag of their type word and are listed in touched_, so cells outside the pools can be
 * unmarked. Host objects compare collectEpoch with epoch_. clearMarks must run first, and
 * releaseUnmarked then frees the unmarked pooled objects and clears the cell flags.
 */
#include "collector.h"

namespace glint {

namespace {
// Host objects are not pooled here, so they are marked with the number of
// the collection that reached them instead of a flag that needs clearing.
uint32_t collectionEpoch = 0;
} // namespace

void Collector::clearMarks() {
    heap_.values.clearMarks();
    heap_.nodes.clearMarks();
    heap_.arrays.clearMarks();
    heap_.functions.clearMarks();
    heap_.tasks.clearMarks();
    heap_.signals.clearMarks();
    heap_.classes.clearMarks();
    heap_.instances.clearMarks();
    heap_.methods.clearMarks();
    // Host objects count as unmarked for this collection just because their collectEpoch differs
    // from the new value, with no pass over them.
    epoch_ = ++collectionEpoch;
}

// Returns false for null or an already-marked cell, which stops cycles through references.
// touched_ records every cell flagged, pooled or not.
bool Collector::markFlag(Value* cell) {
    if (!cell || cell->marked()) return false;
    cell->typeWord |= kValueMarked;
    touched_.push_back(cell);
    return true;
}

void Collector::markCell(Value* cell) {
    if (!markFlag(cell)) return;
    // The cell is already flagged, and a copy of its content goes on the stack so markContents can
    // follow it.
    pending_.push_back(*cell);
    drain();
}

// Flags no cell; only the objects the value points at are reached.
void Collector::markValue(const Value& value) {
    pending_.push_back(value);
    drain();
}

// Pushes without draining. Inside markContents the enclosing drain loop picks these values up, and
// callers outside it drain afterwards.
void Collector::markProperties(const PropertyList& list) {
    for (PropertyNode* node = list.first(); node; node = node->next) {
        if (!heap_.nodes.mark(node)) continue;
        pending_.push_back(node->value);
    }
}

void Collector::markHost(ScriptHostObject* object) {
    // The epoch check stops a host object from being walked twice in one collection.
    if (!object || object->collectEpoch == epoch_) return;
    object->collectEpoch = epoch_;
    markProperties(object->members);
    drain();
}

void Collector::markScope(Scope& scope) {
    auto markEntries = [this](VariableList& list) {
        for (VariableEntry* entry : list) {
            // An array bound to a variable entry is marked and walked right here instead of going
            // through pending_.
            if (entry->array && heap_.arrays.mark(entry->array)) markArray(entry->array);
            if (markFlag(entry->cell)) pending_.push_back(*entry->cell);
        }
    };
    for (int kind = 0; kind < kVariableKinds; ++kind) markEntries(scope.list(kind));
    markEntries(scope.allArrays());
    // Objects are pushed as typed Values so that markContents does the pool marking.
    for (ScriptFunction* f : scope.functions) pending_.push_back(Value::fromPointer(ValueType::Function, f));
    for (ScriptTask* t : scope.tasks) pending_.push_back(Value::fromPointer(ValueType::Task, t));
    for (ScriptSignal* s : scope.signals) pending_.push_back(Value::fromPointer(ValueType::Signal, s));
    for (ScriptClass* c : scope.classes) pending_.push_back(Value::fromPointer(ValueType::Class, c));
    markHost(scope.scene());
    drain();
}

void Collector::markSystem(ScriptSystem& system) {
    for (ScriptScene* scene : system.scenes) {
        Scope& scope = scene->scope;
        markScope(scope);
        // Every host object of a scene is a root even when no variable holds it.
        scene->forEachObject([this](ScriptHostObject* object) { markHost(object); });
        for (DelayedCall* call : scope.delayedCalls) {
            pending_.push_back(call->target);
            for (const Value& v : call->arguments) pending_.push_back(v);
        }
        for (DelayedBlock* block : scope.delayedBlocks) {
            pending_.push_back(block->task);
            pending_.push_back(block->element);
            pending_.push_back(block->self);
            for (const Value& v : block->frame) pending_.push_back(v);
        }
        drain();
    }
    // Downloads in flight and queued alerts call back into the script later.
    system.downloads.forEachValue([this](const Value& v) { pending_.push_back(v); });
    for (const AlertRecord& alert : system.alerts.records())
        for (const AlertButton& button : alert.buttons) pending_.push_back(button.function);
    // markCell drains after each pinned cell.
    for (Value* cell : system.heap.pinned) markCell(cell);
    const ExecContext& ctx = system.ctx;
    for (const Value* v : {&ctx.scene, &ctx.task, &ctx.element, &ctx.item, &ctx.self}) pending_.push_back(*v);
    // Only stack[0] to stack[top - 1] is live; slots above top are not roots.
    for (int i = 0; i < system.top; ++i) pending_.push_back(system.stack[i]);
    drain();
}

void Collector::drain() {
    while (!pending_.empty()) {
        // The value is copied before pop_back because markContents pushes onto pending_, which may
        // reallocate. Popping from the back makes marking depth first.
        Value value = pending_.back();
        pending_.pop_back();
        markContents(value);
    }
}

void Collector::markArray(ArrayObject* array) {
    for (Value* cell : array->items) {
        if (markFlag(cell)) pending_.push_back(*cell);
    }
    markProperties(array->members);
}

void Collector::markFunction(ScriptFunction* function) {
    // A function keeps its owner alive.
    pending_.push_back(function->owner);
    markProperties(function->members);
}

void Collector::markTask(ScriptTask* task) {
    if (task->handler) pending_.push_back(Value::fromPointer(ValueType::Function, task->handler));
    if (task->parent) pending_.push_back(Value::fromPointer(ValueType::Task, task->parent));
    if (task->blocker) pending_.push_back(Value::fromPointer(ValueType::Task, task->blocker));
    if (task->hintTarget) pending_.push_back(Value::fromPointer(ValueType::Task, task->hintTarget));
    if (task->instances) pending_.push_back(Value::fromPointer(ValueType::Array, task->instances));
    if (task->element) pending_.push_back(Value::fromPointer(ValueType::Element, task->element));
    // A task with a description keeps that description's usingObject alive.
    if (task->description) pending_.push_back(task->description->usingObject);
    markProperties(task->members);
}

void Collector::markContents(const Value& value) {
    // A null pointer holds nothing, whatever the type says.
    if (!value.pointer) return;
    switch (value.type()) {
    case ValueType::Array:
        // mark returns true only the first time, so each pooled object is walked once per
        // collection.
        if (heap_.arrays.mark(value.as<ArrayObject>())) markArray(value.as<ArrayObject>());
        break;
    case ValueType::Function:
        if (heap_.functions.mark(value.as<ScriptFunction>())) markFunction(value.as<ScriptFunction>());
        break;
    case ValueType::Task:
        if (heap_.tasks.mark(value.as<ScriptTask>())) markTask(value.as<ScriptTask>());
        break;
    case ValueType::Signal:
        if (heap_.signals.mark(value.as<ScriptSignal>())) markProperties(value.as<ScriptSignal>()->members);
        break;
    case ValueType::Class:
        if (heap_.classes.mark(value.as<ScriptClass>())) markProperties(value.as<ScriptClass>()->members);
        break;
    case ValueType::Instance: {
        auto* instance = value.as<ScriptInstance>();
        if (!heap_.instances.mark(instance)) break;
        // An instance keeps its class, its properties and every method in its chain alive.
        if (instance->klass) pending_.push_back(Value::fromPointer(ValueType::Class, instance->klass));
        markProperties(instance->members);
        for (ScriptMethod* method = instance->methods; method; method = method->next)
            pending_.push_back(Value::fromPointer(ValueType::Method, method));
        break;
    }
    case ValueType::Method: {
        auto* method = value.as<ScriptMethod>();
        if (!heap_.methods.mark(method)) break;
        if (method->instance) pending_.push_back(Value::fromPointer(ValueType::Instance, method->instance));
        if (method->function) pending_.push_back(Value::fromPointer(ValueType::Function, method->function));
        break;
    }
    case ValueType::Element:
    case ValueType::Group:
    case ValueType::Sound:
    case ValueType::Scene:
    case ValueType::Item: {
        auto* object = value.as<ScriptHostObject>();
        // Host objects live outside the pools, so the epoch stands in for a mark.
        if (object->collectEpoch == epoch_) break;
        object->collectEpoch = epoch_;
        markProperties(object->members);
        break;
    }
    case ValueType::Reference: {
        // The payload of a Reference is itself a Value cell.
        Value* cell = value.as<Value>();
        if (markFlag(cell)) pending_.push_back(*cell);
        break;
    }
    case ValueType::VariableRef:
    case ValueType::VariableRefArray: {
        auto* entry = value.as<VariableEntry>();
        // A variable reference keeps both the entry's array and its cell alive.
        if (entry->array) pending_.push_back(Value::fromPointer(ValueType::Array, entry->array));
        if (markFlag(entry->cell)) pending_.push_back(*entry->cell);
        break;
    }
    // Any other type is not followed.
    default:
        break;
    }
}

size_t Collector::releaseUnmarked() {
    size_t released = heap_.values.releaseUnmarked() + heap_.nodes.releaseUnmarked() +
                      heap_.arrays.releaseUnmarked() + heap_.functions.releaseUnmarked() +
                      heap_.tasks.releaseUnmarked() + heap_.signals.releaseUnmarked() +
                      heap_.classes.releaseUnmarked() + heap_.instances.releaseUnmarked() +
                      heap_.methods.releaseUnmarked();
    // Cells outside the pools (engine fields bound to variables) keep no
    // mark into the next collection.
    for (Value* cell : touched_) cell->typeWord &= ~kValueMarked;
    // Emptying touched_ means the next collection records only its own cells.
    touched_.clear();
    return released;
}

} // namespace glint
