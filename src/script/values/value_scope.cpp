// The variable store of a scene and the lookup of variables by name.
#include <cstring>

#include "script/heap/heap.h"
#include "host_objects.h"
#include "script/script_error.h"

namespace glint {

// Index 0 holds '?', the text for no kind. Kind k is written with the character at k + 1, so kind
// 0 is '#' and kind 1 is '$'.
const char kPrefixTable[12] = "?#$~+^&@!*-";

// Maps a prefix back to its kind: '$' is found one place after the search start and gives kind 1.
// '?' and characters outside the table give KindNone.
VariableKind kindOfPrefix(char c) {
    // Without this check strchr would find the table's terminator and return a kind one past the
    // last prefix.
    if (c == 0) return KindNone;
    const char* p = std::strchr(kPrefixTable + 1, c);
    return p ? static_cast<VariableKind>(p - (kPrefixTable + 1)) : KindNone;
}

// Kinds outside 0 to kVariableKinds - 1 are written '?'.
char prefixOfKind(int kind) {
    return kind >= 0 && kind < kVariableKinds ? kPrefixTable[kind + 1] : '?';
}

VariableKind kindOfType(ValueType type) {
    switch (type) {
    case ValueType::Element: return KindElement;
    case ValueType::Group: return KindGroup;
    case ValueType::Scene: return KindScene;
    case ValueType::Item: return KindItem;
    case ValueType::Function: return KindFunction;
    case ValueType::Task: return KindTask;
    case ValueType::Signal: return KindSignal;
    case ValueType::Sound: return KindSound;
    case ValueType::Class: return KindClass;
    default: return KindNone;
    }
}

// Each kind gets a VariableList value over its list. The value holds the address of lists_[kind],
// so it is valid only while this Scope stays where it was built.
Scope::Scope(ScriptScene* owner) : scene_(owner) {
    for (int kind = 0; kind < kVariableKinds; ++kind)
        allViews_[kind] = Value::fromPointer(ValueType::VariableList, &lists_[kind]);
}

const char* Scope::sceneName() const {
    return scene_ && scene_->name ? scene_->name->text : "";
}

// Records the variable three ways: in entries_, in the kind's declaration-order list, and in the
// plain or array index for its name. The list and the index keep the entry's address, so entries_
// must keep its elements in place as it grows.
VariableEntry* Scope::addEntry(int kind, Symbol* name, Value* cell, ArrayObject* array) {
    entries_.push_back({name, cell, array, this, compilePlace()});
    VariableEntry* entry = &entries_.back();
    lists_[kind].push_back(entry);
    indexFor(kind, array != nullptr).insert(name, entry); // an earlier entry of the name stays first
    return entry;
}

// Family arrays go only into entries_ and allArrays_, outside the kind lists and indexes, so
// findPlain, findArray and scan never see them.
VariableEntry* Scope::addAllArray(Symbol* name, Value* cell, ArrayObject* array) {
    entries_.push_back({name, cell, array, this, compilePlace()});
    allArrays_.push_back(&entries_.back());
    return &entries_.back();
}

VariableEntry* Scope::findPlain(int kind, Symbol* name) const {
    return plainIndex_[kind].find(name);
}

VariableEntry* Scope::findArray(int kind, Symbol* name) const {
    return arrayIndex_[kind].find(name);
}

// A linear search in declaration order for the first entry with that name and that array-ness;
// renameEntry relies on it to rebuild the index.
VariableEntry* Scope::scan(int kind, const Symbol* name, bool array) const {
    for (VariableEntry* entry : lists_[kind])
        if (entry->name == name && (entry->array != nullptr) == array) return entry;
    return nullptr;
}

// The entry keeps its place in the kind list. With entries A and then B both named "x", renaming A
// to "y" points "x" at B and "y" at A, unless an earlier entry is already named "y".
void Scope::renameEntry(int kind, VariableEntry* entry, Symbol* name) {
    const bool array = entry->array != nullptr;
    Symbol* old = entry->name;
    entry->name = name;
    SymbolIndex& index = indexFor(kind, array);
    // Renames are rare: both names find their first entry again.
    for (const Symbol* changed : {static_cast<const Symbol*>(old), static_cast<const Symbol*>(name)}) {
        if (VariableEntry* first = scan(kind, changed, array))
            index.assign(changed, first);
        else
            index.erase(changed);
    }
}

namespace {

// A name shorter than the suffix never matches.
bool endsWith(const Symbol* name, const char* suffix) {
    size_t n = std::strlen(suffix);
    return static_cast<size_t>(name->length) >= n &&
           std::memcmp(name->text + name->length - n, suffix, n) == 0;
}

// Makes the array object, a heap cell holding it, and the entry. allList puts the entry in the
// family list instead of the kind's list and index.
VariableEntry* newArrayEntry(Scope& scope, int kind, Symbol* name, bool allList) {
    ScriptHeap& heap = scriptHeap();
    ArrayObject* array = heap.arrays.create(name, &scope, static_cast<uint8_t>(kind));
    Value* cell = heap.newCell(Value::fromPointer(ValueType::Array, array));
    return allList ? scope.addAllArray(name, cell, array) : scope.addEntry(kind, name, cell, array);
}

// The element array of that "_ALL[]" name, made when missing.
VariableEntry* allArrayEntry(Scope& scope, Symbol* name) {
    for (VariableEntry* entry : scope.allArrays())
        if (entry->name == name) return entry;
    return newArrayEntry(scope, KindElement, name, true);
}

Value* findArrayVariable(Scope& scope, int kind, Symbol* name, bool create) {
    // length > 5 only rejects names shorter than the six-character suffix. A name such as
    // "crate_ALL[]" always resolves to its family, which is made when missing, whatever create
    // says.
    if (kind == KindElement && name->length > 5 && endsWith(name, "_ALL[]")) return allArrayEntry(scope, name)->cell;
    if (VariableEntry* entry = scope.findArray(kind, name)) return entry->cell;
    if (!create) return nullptr;
    return newArrayEntry(scope, kind, name, false)->cell;
}

// Acts only for the element, group and sound kinds, and only when the cell already holds such an
// object with a pointer.
void tellHolder(int kind, Value* cell, ArrayObject* array) {
    if (kind != KindElement && kind != KindGroup && kind != KindSound) return;
    ValueType type = cell->type();
    if ((type == ValueType::Element || type == ValueType::Group || type == ValueType::Sound) && cell->pointer)
        cell->as<ScriptSceneObject>()->holderArray = array;
}

Value* findArrayElement(Scope& scope, int kind, Symbol* name, Value* initial, bool create) {
    // The base array is looked up with create set, so it exists after this call even when the
    // element itself is not made.
    Value* base = findArrayVariable(scope, kind, name->arrayBase, true);
    if (!base || !base->is(ValueType::Array)) return nullptr;
    ArrayObject* array = base->as<ArrayObject>();
    // arrayIndex counts from 1: index 3 is items[2].
    int index = name->arrayIndex;
    // An occupied slot is returned as it is. A different initial cell is reported as a duplicate,
    // and the existing cell still wins.
    if (index <= array->count() && array->items[index - 1]) {
        Value* existing = array->items[index - 1];
        if (initial && initial != existing)
            scriptError("Duplicate variable in array %c%s:%s at index %d", prefixOfKind(kind),
                        scope.sceneName(), array->name->text, index);
        return existing;
    }
    if (!create) return nullptr;
    if (index > ArrayObject::kMaxSlots) {
        array->put(index, nullptr); // reports the limit
        return nullptr;
    }
    // A given initial cell goes into the slot itself, so the caller's cell and the array element
    // are the same storage.
    Value* cell = initial ? initial : scriptHeap().newCell();
    array->put(index, cell);
    tellHolder(kind, cell, array);
    return cell;
}

// Functions, tasks, signals and classes exist as soon as their name is
// mentioned, so that declarations and uses may come in any order.
void createObjectFor(Scope& scope, int kind, Symbol* name, Value* cell) {
    ScriptHeap& heap = scriptHeap();
    switch (kind) {
    case KindFunction: {
        ScriptFunction* function = heap.functions.create(name, &scope);
        function->owner = Value::fromPointer(ValueType::Scene, scope.scene());
        scope.functions.push_back(function);
        *cell = Value::fromPointer(ValueType::Function, function);
        break;
    }
    case KindTask: {
        ScriptTask* task = heap.tasks.create(name, &scope);
        scope.tasks.push_back(task);
        *cell = Value::fromPointer(ValueType::Task, task);
        break;
    }
    case KindSignal: {
        ScriptSignal* signal = heap.signals.create(name, &scope);
        scope.signals.push_back(signal);
        *cell = Value::fromPointer(ValueType::Signal, signal);
        break;
    }
    case KindClass: {
        ScriptClass* klass = heap.classes.create(name, &scope);
        scope.classes.push_back(klass);
        *cell = Value::fromPointer(ValueType::Class, klass);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Resolves in this order: "ALL" views, whole arrays named with "[]", array elements, then plain
// variables. A null name or an out-of-range kind gives null.
Value* findVariable(Scope& scope, int kind, Symbol* name, Value* initial, bool create) {
    if (!name || kind < 0 || kind >= kVariableKinds) return nullptr;
    const char* text = name->text;
    // For the plain kind only text[3] is checked, so "ALL$" and "ALL$door" both give the view of
    // kind 1. Names whose fourth character is no prefix fall through.
    if (kind == KindPlain && name->length >= 4 && std::memcmp(text, "ALL", 3) == 0) {
        VariableKind viewKind = kindOfPrefix(text[3]);
        if (viewKind != KindNone) return scope.allView(viewKind);
    }
    if (endsWith(name, "[]")) return findArrayVariable(scope, kind, name, create);
    if (name->arrayBase) return findArrayElement(scope, kind, name, initial, create);

    // An existing plain variable is returned without checking initial, whereas array elements
    // report a different initial cell.
    if (VariableEntry* entry = scope.findPlain(kind, name)) return entry->cell;
    if (!create) return nullptr;
    Value* cell = initial ? initial : scriptHeap().newCell();
    scope.addEntry(kind, name, cell, nullptr);
    // Objects are made only for a newly added variable, so a later mention reuses the one already
    // made.
    if (scriptHeap().createsObjectsOnMention()) createObjectFor(scope, kind, name, cell);
    return cell;
}

Value* declareVariable(Scope& scope, int kind, Symbol* name, Value* cell) {
    return findVariable(scope, kind, name, cell, true);
}

// Declares the element, then appends its cell to the family named after the text before the first
// '_' (searched after a '$' when the name has one): "crate_2" joins "crate_ALL[]".
Value* declareElementVariable(Scope& scope, Symbol* name, Value* cell) {
    Value* declared = findVariable(scope, KindElement, name, cell, true);
    const char* text = name->text;
    const char* dollar = std::strchr(text, '$');
    const char* underscore = std::strchr(dollar ? dollar + 1 : text, '_');
    if (!underscore || !declared) return declared;
    int baseLength = static_cast<int>(underscore - text);
    char base[256];
    // The base, "_ALL[]" and the terminator must fit in 256 bytes; longer names are declared but
    // join no family.
    if (baseLength + 7 > static_cast<int>(sizeof base)) return declared;
    // lastAllArray caches the last family used, so declarations of one family in a row skip the
    // search. The length check keeps "crate" from matching a "crates_ALL[]" family.
    VariableEntry* family = scope.lastAllArray;
    if (!family || family->name->length != baseLength + 6 || std::memcmp(family->name->text, text, baseLength) != 0) {
        std::memcpy(base, text, baseLength);
        std::memcpy(base + baseLength, "_ALL[]", 7);
        family = scope.lastAllArray = allArrayEntry(scope, intern(base, baseLength + 6));
    }
    Value* all = family->cell;
    // If the family cell no longer holds an array, the element is not appended.
    if (all->is(ValueType::Array)) all->as<ArrayObject>()->append(declared);
    return declared;
}

Value* declareVariable(Scope& scope, int kind, const char* name, Value* cell) {
    return declareVariable(scope, kind, intern(name), cell);
}

} // namespace glint
