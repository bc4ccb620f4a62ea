/*
 * Reads and writes script values through a SaveStream. valueRecord stores a type byte, then stores
 * numbers and strings as themselves, and named objects by their scene's name and their own. On
 * reading, those names are looked up again in the running script, through s.names renames when it
 * is set, and what cannot be found is reported. Anonymous arrays and instances are stored by a
 * number per stream, with their content only the first time the number is handed out. arrayContent
 * and propertyList store sparse index/value and name/value pairs, ended by 0 or a null name.
 * Reading without a target, or when savedStateApplies says no, still consumes every byte into
 * scratch values.
 */
#include "save_values.h"

#include <cmath>
#include <cstring>

#include "save_names.h"
#include "save_trace.h"
#include "script/values/array_object.h"
#include "script/values/value_commands.h"
#include "script/heap/heap.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Keeps the recursion of nested arrays and instances bounded.
class NestingGuard {
public:
    // Increments on construction and decrements on destruction, so every return path of
    // arrayReference and instanceRecord unwinds the count. The test follows the increment, so a
    // depth of exactly kMaxSaveNesting is still allowed.
    explicit NestingGuard(int& depth) : depth_(depth) { ++depth_; }
    ~NestingGuard() { --depth_; }
    bool exceeded() const { return depth_ > kMaxSaveNesting; }

private:
    int& depth_;
};

// One counter for arrays and instances together, so mixed nesting counts toward the same limit.
int nesting = 0;

// The scene a saved game's name finds in this version, through the game's
// renames; one it lacks is reported.
ScriptScene* sceneNamed(SaveStream& s, Symbol* saved) {
    // Without a running script system nothing is looked up and nothing is reported.
    if (!saved || !detail::runningSystem)
        return nullptr;
    ScriptScene* scene = script().findScene(s.names ? s.names->scene(saved) : saved);
    // The lookup uses the renamed name, but the report names the saved one, and only when a rename
    // table is set.
    if (!scene && s.names)
        s.names->lacks(RenameKind::Scene, nullptr, saved);
    return scene;
}

Symbol* sceneNameOf(const Scope* scope) {
    return scope && scope->scene() ? scope->scene()->name : nullptr;
}

// The object a variable of that kind and name holds in the scene's scope.
template <class T> T* objectIn(ScriptScene* scene, int kind, Symbol* name, ValueType type) {
    if (!scene || !name)
        return nullptr;
    // A variable that exists but holds another type yields null, just as a missing one does.
    Value* cell = findVariable(scene->scope, kind, name, nullptr, false);
    return cell && cell->is(type) ? cell->as<T>() : nullptr;
}

// Elements and tasks may have been renamed since the save was written;
// elements, groups and tasks that this version lacks are reported.
Symbol* renamedIn(const SaveStream& s, int kind, Symbol* savedScene, Symbol* saved) {
    // Only elements and tasks are renamed here; every other kind is looked up under its saved
    // name.
    if (!s.names)
        return saved;
    if (kind == KindElement)
        return s.names->element(savedScene, saved);
    return kind == KindTask ? s.names->task(savedScene, saved) : saved;
}

void reportLacking(SaveStream& s, int kind, Symbol* savedScene, Symbol* saved) {
    if (!s.names)
        return;
    // Elements, tasks and groups are the only kinds reported. A sound, function, signal or class
    // that is not found goes unreported.
    if (kind == KindElement)
        s.names->lacks(RenameKind::Element, savedScene, saved);
    else if (kind == KindTask)
        s.names->lacks(RenameKind::Task, savedScene, saved);
    else if (kind == KindGroup)
        s.names->lacksGroup(savedScene, saved);
}

// The object a saved game names by its scene's name and its own.
template <class T> T* savedObject(SaveStream& s, Symbol* savedScene, Symbol* saved, int kind, ValueType type) {
    ScriptScene* scene = sceneNamed(s, savedScene);
    // A scene that is not found yields null without a report of the object; sceneNamed reports the
    // scene itself.
    if (!scene || !saved)
        return nullptr;
    T* found = objectIn<T>(scene, kind, renamedIn(s, kind, savedScene, saved), type);
    if (!found)
        reportLacking(s, kind, savedScene, saved);
    return found;
}

// Scene name and object name, as most references store them.
template <class T>
bool scopedReference(SaveStream& s, T*& object, Symbol* sceneName, Symbol* objectName, int kind, ValueType type) {
    // Both names are written and read in either mode. Only reading resolves them, and only when
    // savedStateApplies, so a skipped record consumes the same bytes and leaves object null.
    if (!s.nameField(sceneName) || !s.nameField(objectName))
        return false;
    if (s.reading())
        object = savedStateApplies(s) ? savedObject<T>(s, sceneName, objectName, kind, type) : nullptr;
    if (s.trace && s.reading())
        s.trace->lastValue = SaveTrace::quote(std::string(sceneName ? sceneName->text : "") + "." +
                                              (objectName ? objectName->text : ""));
    return true;
}

ScriptTask* subTaskFor(ScriptTask* task, ScriptElement* element) {
    // Scans the parent's instances for the task bound to that element. It returns null when the
    // element was not found or has no sub-task there.
    if (!task || !element || !task->instances)
        return nullptr;
    for (Value* cell : task->instances->items)
        if (cell && cell->is(ValueType::Task) && cell->pointer && cell->as<ScriptTask>()->element == element)
            return cell->as<ScriptTask>();
    return nullptr;
}

// Type codes of files before format version 108.
ValueType oldTypeCode(uint8_t code) {
    // Codes 0 and 1 keep their value, 2 is String, 3..10 become 66..73 in order, and 15, 22, 23
    // and 24 become Array, Class, Instance and Method.
    if (code <= 1)
        return static_cast<ValueType>(code);
    if (code == 2)
        return ValueType::String;
    if (code >= 3 && code <= 10)
        return static_cast<ValueType>(66 + code - 3);
    switch (code) {
    case 15: return ValueType::Array;
    case 22: return ValueType::Class;
    case 23: return ValueType::Instance;
    case 24: return ValueType::Method;
    default: return static_cast<ValueType>(0xFFF);
    }
}

// Nested content stays out of the listing: the value names the object.
template <class F> bool untraced(SaveStream& s, F read) {
    // Detaches the trace while nested content is read, then restores the lastValue set before, so
    // the listing shows the reference text rather than what the content records left there.
    SaveTrace* trace = s.trace;
    std::string text = trace ? trace->lastValue : std::string();
    s.trace = nullptr;
    bool ok = read();
    s.trace = trace;
    if (trace)
        trace->lastValue = text;
    return ok;
}

std::string traceNumber(double x) { return SaveTrace::number(x); }

// The comparison key of the property-list reader: numbers to 1/2048.
int64_t comparisonKey(const Value& v) {
    // None gives 0, the same key as the number 0.
    if (v.isNone())
        return 0;
    if (v.isNumber()) {
        // Numbers are scaled by 2048 and truncated, so 1.0 and 1.0002 both give 2048. Out-of-range
        // values saturate, and NaN gives INT64_MIN. Other values compare by pointer.
        double scaled = v.number * 2048.0;
        if (!(scaled > -9.2e18 && scaled < 9.2e18))
            return scaled > 0 ? INT64_MAX : INT64_MIN;
        return static_cast<int64_t>(scaled);
    }
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(v.pointer));
}

} // namespace

bool savedName(const Symbol* name) {
    // Only names starting with a lowercase ASCII letter or an underscore are saved. Null and empty
    // names never are.
    if (!name || name->length == 0)
        return false;
    char c = name->text[0];
    return (c >= 'a' && c <= 'z') || c == '_';
}

bool savedAsChanged(const Value& value) {
    // A value not flagged unchanged counts as changed. Of the unchanged ones, anonymous arrays,
    // instances and methods still count.
    if (!value.unchanged())
        return true;
    if (value.is(ValueType::Array))
        return value.pointer && value.as<ArrayObject>()->anonymous();
    return value.is(ValueType::Instance) || value.is(ValueType::Method);
}

bool hasChangedValues(const PropertyList& list) {
    for (PropertyNode* node = list.first(); node; node = node->next)
        if (savedName(node->key) && savedAsChanged(node->value))
            return true;
    return false;
}

bool leftOutOfSave(SaveStream& s, const Value& value, const Symbol* name) {
    // Only method values are left out, and only when writing; each one is counted on the stream.
    if (!s.writing() || !value.is(ValueType::Method))
        return false;
    s.leaveOutMethod(name);
    return true;
}

bool hasValueRecord(const Value& value) {
    // The types that valueRecord has a case for; Method is not among them.
    switch (value.type()) {
    case ValueType::None:
    case ValueType::Number:
    case ValueType::String:
    case ValueType::Element:
    case ValueType::Group:
    case ValueType::Scene:
    case ValueType::Item:
    case ValueType::Sound:
    case ValueType::Function:
    case ValueType::Task:
    case ValueType::Signal:
    case ValueType::Class:
    case ValueType::Array:
    case ValueType::Instance: return true;
    default: return false;
    }
}

bool sceneReference(SaveStream& s, ScriptScene*& scene) {
    Symbol* name = scene ? scene->name : nullptr;
    if (!s.nameField(name))
        return false;
    if (s.reading())
        scene = savedStateApplies(s) ? sceneNamed(s, name) : nullptr;
    if (s.trace && s.reading())
        s.trace->lastValue = name ? SaveTrace::quote(name->text) : "null";
    return true;
}

bool elementReference(SaveStream& s, ScriptElement*& element) {
    // Only writing fills the names, and an element without a scene is written as two null names.
    // Reading starts with both names null and lets scopedReference fill them from the file. The
    // group and sound routines below work the same way.
    bool named = s.writing() && element && element->scene;
    return scopedReference(s, element, named ? element->scene->name : nullptr, named ? element->name : nullptr,
                           KindElement, ValueType::Element);
}

bool groupReference(SaveStream& s, ScriptGroup*& group) {
    bool named = s.writing() && group && group->scene;
    return scopedReference(s, group, named ? group->scene->name : nullptr, named ? group->name : nullptr, KindGroup,
                           ValueType::Group);
}

bool soundReference(SaveStream& s, ScriptSound*& sound) {
    bool named = s.writing() && sound && sound->scene;
    return scopedReference(s, sound, named ? sound->scene->name : nullptr, named ? sound->name : nullptr, KindSound,
                           ValueType::Sound);
}

bool itemReference(SaveStream& s, ScriptItem*& item) {
    // Items are stored by name alone and looked up in the global scene, through s.names->item when
    // a table is set.
    Symbol* name = s.writing() && item ? item->name : nullptr;
    if (!s.nameField(name))
        return false;
    if (s.reading()) {
        item = savedStateApplies(s) && detail::runningSystem && name
                   ? objectIn<ScriptItem>(&script().globalScene, KindItem, s.names ? s.names->item(name) : name,
                                          ValueType::Item)
                   : nullptr;
        if (!item && name && savedStateApplies(s) && s.names)
            s.names->lacks(RenameKind::Item, nullptr, name);
    }
    if (s.trace && s.reading())
        s.trace->lastValue = SaveTrace::quote(name ? name->text : "");
    return true;
}

bool functionReference(SaveStream& s, ScriptFunction*& function) {
    bool named = s.writing() && function;
    return scopedReference(s, function, named ? sceneNameOf(function->scope) : nullptr,
                           named ? function->name : nullptr, KindFunction, ValueType::Function);
}

bool signalReference(SaveStream& s, ScriptSignal*& signal) {
    bool named = s.writing() && signal;
    return scopedReference(s, signal, named ? sceneNameOf(signal->scope) : nullptr, named ? signal->name : nullptr,
                           KindSignal, ValueType::Signal);
}

bool classReference(SaveStream& s, ScriptClass*& klass) {
    bool named = s.writing() && klass;
    return scopedReference(s, klass, named ? sceneNameOf(klass->scope) : nullptr, named ? klass->name : nullptr,
                           KindClass, ValueType::Class);
}

// A sub-task is stored as its parent's name and its element's name.
bool taskReference(SaveStream& s, ScriptTask*& task) {
    // A top-level task stores a null element name. A sub-task stores its parent's name and its
    // element's name.
    Symbol *sceneName = nullptr, *taskName = nullptr, *elementName = nullptr;
    if (s.writing() && task) {
        sceneName = sceneNameOf(task->scope);
        bool sub = task->parent && task->element;
        taskName = sub ? task->parent->name : task->name;
        elementName = sub ? task->element->name : nullptr;
    }
    if (!s.nameField(sceneName) || !s.nameField(taskName) || !s.nameField(elementName))
        return false;
    // Reading always clears task, then resolves the parent task and, when an element name is
    // present, the sub-task for that element. Either one not found gives null.
    if (s.writing())
        return true;
    task = nullptr;
    if (savedStateApplies(s)) {
        task = savedObject<ScriptTask>(s, sceneName, taskName, KindTask, ValueType::Task);
        if (task && elementName)
            task = subTaskFor(task,
                              savedObject<ScriptElement>(s, sceneName, elementName, KindElement, ValueType::Element));
    }
    if (s.trace)
        s.trace->lastValue = SaveTrace::quote(std::string(sceneName ? sceneName->text : "") + "." +
                                              (taskName ? taskName->text : "") +
                                              (elementName ? std::string("$") + elementName->text : ""));
    return true;
}

bool scopeReference(SaveStream& s, Scope*& scope) {
    // A scope is stored as its scene's name only, and reading gives that scene's own scope.
    ScriptScene* scene = s.writing() && scope ? scope->scene() : nullptr;
    if (!sceneReference(s, scene))
        return false;
    if (s.reading())
        scope = scene ? &scene->scope : nullptr;
    return true;
}

bool valueRecord(SaveStream& s, Value& cell) {
    uint8_t code = static_cast<uint8_t>(cell.type());
    // Type codes wider than one byte cannot be stored, so writing one fails.
    if (s.writing() && static_cast<uint32_t>(cell.type()) > 0xFF)
        return s.fail();
    if (!s.byteField(code))
        return false;
    // Code 65 reads as String in every format version, ahead of the pre-108 mapping.
    ValueType type = code == 65 ? ValueType::String
                     : s.formatVersion < 108 ? oldTypeCode(code)
                                             : static_cast<ValueType>(code);
    // Collects the decoded value and assigns it to cell only at the end, so writing leaves cell
    // untouched and a failed read returns before cell changes.
    Value read;
    switch (type) {
    case ValueType::None:
        if (s.trace && s.reading())
            s.trace->lastValue = "null";
        break;
    case ValueType::Number: {
        // Files before format 103 stored numbers as floats; writing always uses doubles.
        if (s.formatVersion < 103 && s.reading()) {
            float f = 0;
            if (!s.floatField(f))
                return false;
            read = Value::fromNumber(std::isnan(f) ? 0 : f);
        } else {
            double x = s.writing() ? cell.number : 0;
            if (!s.doubleField(x))
                return false;
            // Scripts turn a result that is no number into 0; so does the
            // reader, or it would poison every comparison and count it reaches.
            read = Value::fromNumber(std::isnan(x) ? 0 : x);
        }
        if (s.trace && s.reading())
            s.trace->lastValue = traceNumber(read.number);
        break;
    }
    case ValueType::String: {
        Symbol* text = s.writing() ? cell.symbol() : nullptr;
        if (!s.nameField(text))
            return false;
        // A null name reads back as a None value, not as a string.
        read = text ? Value::fromSymbol(text) : Value();
        if (s.trace && s.reading())
            s.trace->lastValue = text ? SaveTrace::quote(text->view()) : "null";
        break;
    }
// Each reference kind runs its routine on the pointer from cell when writing and on null when
// reading. Whatever the routine leaves, null included, is wrapped back into a Value of the same
// type.
#define GLINT_REFERENCE_CASE(Kind, T, routine)                                                                  \
    case ValueType::Kind: {                                                                                     \
        T* object = s.writing() ? cell.as<T>() : nullptr;                                                      \
        if (!routine(s, object))                                                                                \
            return false;                                                                                       \
        read = Value::fromPointer(ValueType::Kind, object);                                                    \
        break;                                                                                                  \
    }
        GLINT_REFERENCE_CASE(Element, ScriptElement, elementReference)
        GLINT_REFERENCE_CASE(Group, ScriptGroup, groupReference)
        GLINT_REFERENCE_CASE(Scene, ScriptScene, sceneReference)
        GLINT_REFERENCE_CASE(Item, ScriptItem, itemReference)
        GLINT_REFERENCE_CASE(Sound, ScriptSound, soundReference)
        GLINT_REFERENCE_CASE(Function, ScriptFunction, functionReference)
        GLINT_REFERENCE_CASE(Task, ScriptTask, taskReference)
        GLINT_REFERENCE_CASE(Signal, ScriptSignal, signalReference)
        GLINT_REFERENCE_CASE(Class, ScriptClass, classReference)
        GLINT_REFERENCE_CASE(Array, ArrayObject, arrayReference)
        GLINT_REFERENCE_CASE(Instance, ScriptInstance, instanceRecord)
#undef GLINT_REFERENCE_CASE
    default:
        // Method values and unknown codes fail the stream. Writers drop methods earlier through
        // leftOutOfSave.
        return s.fail();
    }
    if (s.reading())
        cell = read;
    return true;
}

bool arrayReference(SaveStream& s, ArrayObject*& array) {
    NestingGuard guard(nesting);
    if (guard.exceeded())
        return s.fail();
    // An array is anonymous when it has no variable of its own. Numbers count from 1 in first-seen
    // order per stream, e.g. the third distinct anonymous array written is 3 each time it is met
    // again.
    bool anonymous = s.writing() && (!array || array->anonymous());
    Symbol* sceneName = s.writing() && !anonymous ? sceneNameOf(array->owner) : nullptr;
    Symbol* arrayName = s.writing() && !anonymous ? array->name : nullptr;
    int32_t kind = s.writing() && !anonymous ? array->variableKind() : 0;
    int32_t number = 0;
    bool first = false;
    // A null array is written as anonymous with number 0, which reads back as null.
    if (s.writing() && anonymous && array) {
        auto [at, inserted] = s.arrayNumbers.emplace(array, static_cast<int32_t>(s.arrayNumbers.size() + 1));
        number = at->second;
        first = inserted;
    }
    if (!s.nameField(sceneName))
        return false;
    // Before format 110 the variable kind was an int field; from then on it is a single byte.
    if (s.formatVersion < 110) {
        if (!s.intField(kind))
            return false;
    } else {
        uint8_t kindByte = static_cast<uint8_t>(kind);
        if (!s.byteField(kindByte))
            return false;
        kind = kindByte;
    }
    if (!s.nameField(arrayName))
        return false;
    // Files before format 104 carry no number, so their anonymous arrays read as null.
    if (s.formatVersion >= 104 && !s.intField(number))
        return false;
    // Content follows only the first record of each anonymous array; later records of it are just
    // the number.
    if (s.writing())
        return !first || arrayContent(s, array, false, true);

    array = nullptr;
    if (sceneName || arrayName) {
        // A named array is looked up only when its kind is in range and its name ends in "[]" with
        // more before it. E.g. "items[]" is looked up, but "[]" alone reads as null.
        bool usable = savedStateApplies(s) && arrayName && kind >= 0 && kind < kVariableKinds &&
                      arrayName->length > 2 && std::strcmp(arrayName->text + arrayName->length - 2, "[]") == 0;
        ScriptScene* scene = usable ? sceneNamed(s, sceneName) : nullptr;
        Value* cell = scene ? findVariable(scene->scope, kind, arrayName, nullptr, true) : nullptr;
        array = cell && cell->is(ValueType::Array) ? cell->as<ArrayObject>() : nullptr;
        if (s.trace)
            s.trace->lastValue = SaveTrace::quote(std::string(sceneName ? sceneName->text : "") + "." +
                                                  (arrayName ? arrayName->text : ""));
        return true;
    }
    if (number <= 0)
        return true;
    if (s.trace)
        s.trace->lastValue = SaveTrace::quote("array " + std::to_string(number));
    // A number already in the table is an array this stream made earlier. Any other positive
    // number makes a new entry and reads its content.
    if (static_cast<size_t>(number) <= s.arrayTable.size()) {
        array = s.arrayTable[number - 1];
        return true;
    }
    // Outside savedStateApplies, or without a running script system, a null entry still takes the
    // number and the content is read into nothing.
    ArrayObject* made = savedStateApplies(s) && detail::runningSystem ? newAnonymousArray() : nullptr;
    s.arrayTable.push_back(made);
    array = made;
    return untraced(s, [&] { return arrayContent(s, made, false, true); });
}

bool instanceRecord(SaveStream& s, ScriptInstance*& instance) {
    NestingGuard guard(nesting);
    if (guard.exceeded())
        return s.fail();
    ScriptClass* klass = s.writing() && instance ? instance->klass : nullptr;
    Symbol* sceneName = klass ? sceneNameOf(klass->scope) : nullptr;
    Symbol* className = klass ? klass->name : nullptr;
    if (!s.nameField(sceneName) || !s.nameField(className))
        return false;
    SaveStream::ClassKey key{sceneName, className};
    int32_t number = 0;
    bool first = false;
    if (s.writing() && instance) {
        auto found = s.instanceNumbers.find(instance);
        if (found == s.instanceNumbers.end()) {
            // Instances are numbered per class key, e.g. two instances of A and one of B are A 1,
            // A 2 and B 1.
            number = ++s.instanceCounts[key];
            s.instanceNumbers.emplace(instance, number);
            first = true;
        } else {
            number = found->second;
        }
    }
    if (!s.intField(number))
        return false;
    // Only the first record of an instance carries its members.
    if (s.writing())
        return !first || propertyList(s, &instance->members, false);

    instance = nullptr;
    // A null instance is written with null names and number 0, and it reads back as null.
    if (number <= 0 || (!sceneName && !className))
        return true;
    if (s.trace)
        s.trace->lastValue = SaveTrace::quote(std::string("instance ") + (className ? className->text : "") + " " +
                                              std::to_string(number));
    std::vector<ScriptInstance*>& table = s.instanceTables[key];
    if (static_cast<size_t>(number) <= table.size()) {
        instance = table[number - 1];
        return true;
    }
    ScriptClass* found =
        savedStateApplies(s) ? objectIn<ScriptClass>(sceneNamed(s, sceneName), KindClass, className, ValueType::Class)
                             : nullptr;
    // A class that cannot be found still takes a null table entry, and its members are read into
    // scratch values.
    ScriptInstance* made = found ? scriptHeap().instances.create(found) : nullptr;
    table.push_back(made);
    instance = made;
    return untraced(s, [&] { return propertyList(s, made ? &made->members : nullptr, false); });
}

bool arrayContent(SaveStream& s, ArrayObject* array, bool changedOnly, bool withMembers) {
    // Writing needs a non-null array; reading accepts null and reads into scratch.
    int32_t count = s.writing() ? array->count() : 0;
    if (!s.intField(count))
        return false;
    if (s.reading()) {
        // count bounds every index that follows. The array is resized to it first, and a resize
        // that falls short of it fails.
        if (count < 0 || count > kMaxSaveArrayItems)
            return s.fail();
        if (array) {
            array->resize(count);
            if (array->count() != count)
                return s.fail();
        }
    }
    if (s.writing()) {
        for (int32_t i = 1; i <= count; ++i) {
            Value* cell = array->items[i - 1];
            // Empty slots, unchanged values under changedOnly, and methods are skipped, so the
            // record is sparse: 1-based index and value pairs, ended by index 0.
            if (!cell || (changedOnly && !savedAsChanged(*cell)) || leftOutOfSave(s, *cell, array->name))
                continue;
            if (!s.intField(i) || !valueRecord(s, *cell))
                return false;
        }
        int32_t end = 0;
        if (!s.intField(end))
            return false;
    } else {
        for (;;) {
            int32_t index = 0;
            if (!s.intField(index))
                return false;
            if (index < 1)
                break;
            // An index above count fails the stream; any index below 1 ends the list.
            if (index > count)
                return s.fail();
            Value scratch;
            Value* cell = &scratch;
            if (array) {
                Value*& slot = array->items[index - 1];
                // A missing cell is created on demand.
                if (!slot)
                    slot = scriptHeap().newCell();
                cell = slot;
            }
            if (!valueRecord(s, *cell))
                return false;
            if (s.trace)
                s.trace->field(std::to_string(index), s.trace->lastValue);
        }
    }
    // The array's members follow as a property list of changed values only.
    return !withMembers || propertyList(s, array ? &array->members : nullptr, true);
}

bool propertyList(SaveStream& s, PropertyList* list, bool changedOnly) {
    if (s.writing()) {
        // Writing needs a non-null list; only saved names are stored, and a null name ends the
        // list.
        for (PropertyNode* node = list->first(); node; node = node->next) {
            if (!savedName(node->key) || (changedOnly && !savedAsChanged(node->value)) ||
                leftOutOfSave(s, node->value, node->key))
                continue;
            Symbol* key = node->key;
            if (!s.nameField(key) || !valueRecord(s, node->value))
                return false;
        }
        Symbol* end = nullptr;
        return s.nameField(end);
    }
    for (;;) {
        Symbol* key = nullptr;
        if (!s.nameField(key))
            return false;
        if (!key)
            return true;
        Value scratch;
        // getOrCreate adds a key the list lacks; with no list the value goes to scratch.
        Value* cell = list ? list->getOrCreate(key) : &scratch;
        Value old = *cell;
        if (!valueRecord(s, *cell))
            return false;
        // A value whose comparison key is the same as before it was read is flagged unchanged,
        // e.g. 3.0001 read over 3.0 (both keys 6144), so a changedOnly save skips it.
        if (list && comparisonKey(old) == comparisonKey(*cell))
            cell->typeWord |= kValueUnchanged;
        if (s.trace)
            s.trace->field(key->view(), s.trace->lastValue);
    }
}

} // namespace glint
