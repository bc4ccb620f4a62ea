// The after blocks still waiting in the serializable scenes when a game is
// saved: a door that opens two seconds after its lever must open in the
// continued game too.
#include <map>
#include <string>
#include <vector>

#include "engine/system/log.h"
#include "save_state.h"
#include "save_trace.h"
#include "save_values.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// A file with more waiting blocks than any game makes is damaged.
constexpr int32_t kMaxSavedBlocks = 1 << 16;

// A pending block and the statement that wrote it, as a saved game names it.
struct BlockPlace {
    DelayedBlock* block = nullptr;
    ScriptScene* scripts = nullptr; // whose scripts hold the statement
    AfterStatement statement;
};

// The statement is looked for in the scripts of the block's own scene
// first: a signal handler of another scene runs in the signal's scope.
BlockPlace placeOf(DelayedBlock* block) {
    ScriptSystem& s = script();
    std::vector<ScriptScene*> candidates{block->scope->scene()};
    candidates.insert(candidates.end(), s.scenes.begin(), s.scenes.end());
    for (ScriptScene* scene : candidates) {
        AfterStatement found = scene ? findAfterStatement(scene->scope, block->block) : AfterStatement{};
        if (found.block)
            return {block, scene, found};
    }
    return {block, nullptr, {}};
}

// The frame a block copied is its root's; one run in any other frame (a
// block that no statement of the scripts owns, a when cue) cannot be
// brought back.
bool restorable(const BlockPlace& place) {
    const AfterStatement& at = place.statement;
    return at.block && at.root == place.block->root &&
           place.block->frame.size() <= static_cast<size_t>(at.root ? at.root->localCount : 0);
}

std::vector<BlockPlace> pendingBlocks(const SaveWorld& world) {
    std::vector<BlockPlace> places;
    if (!world.scenes)
        return places;
    int32_t leftOut = 0;
    const char* first = nullptr;
    for (MScene* scene : world.scenes->scenes()) {
        if (!sceneSaved(*scene))
            continue;
        for (DelayedBlock* block : scene->scope.delayedBlocks) {
            BlockPlace place = placeOf(block);
            if (restorable(place)) {
                places.push_back(place);
            } else if (leftOut++ == 0) {
                first = scene->name->text;
            }
        }
    }
    if (leftOut > 0)
        logMessage("Save: %d after blocks not saved, the first in '%s'", leftOut, first);
    return places;
}

// The statement's file and line, so that a block is only brought back into
// the scripts it was saved from.
void statementPlace(const AfterStatement& statement, Symbol*& source, int32_t& line) {
    ScriptSystem& s = script();
    SourcePlace place = s.store.placeOf(statement.statement);
    const ScriptSource* file = place.known() ? s.sources.at(place.source - 1) : nullptr;
    source = file ? file->name : nullptr;
    line = place.line;
}

// Writing: a method, or a value of no record, keeps its place as none.
bool contextValue(SaveStream& s, Value& value, const char* key) {
    Value stored = s.writing() && (leftOutOfSave(s, value, nullptr) || !hasValueRecord(value)) ? Value() : value;
    if (!valueRecord(s, stored))
        return false;
    value = stored;
    if (s.trace && s.reading() && key)
        s.trace->field(key, s.trace->lastValue);
    return true;
}

// Writing: the frame's values; reading: they are appended to it.
bool frameValues(SaveStream& s, std::vector<Value>& frame) {
    int32_t count = s.writing() ? static_cast<int32_t>(frame.size()) : 0;
    if (!s.intField(count))
        return false;
    if (s.reading() && (count < 0 || count > kValueStackCells))
        return s.fail();
    if (s.trace && s.reading())
        s.trace->beginArray("locals");
    for (int32_t i = 0; i < count; ++i) {
        Value value = s.writing() ? frame[static_cast<size_t>(i)] : Value();
        if (!contextValue(s, value, nullptr))
            return false;
        if (s.reading()) {
            frame.push_back(value);
            if (s.trace)
                s.trace->item(s.trace->lastValue);
        }
    }
    if (s.trace && s.reading())
        s.trace->endArray();
    return true;
}

// One block as a saved game holds it.
struct SavedBlock {
    Scope* owner = nullptr;
    ScriptScene* scripts = nullptr;
    int32_t number = 0;
    Symbol* source = nullptr;
    int32_t line = 0;
    int32_t remaining = 0;
    Value task, element, self;
    std::vector<Value> frame;
};

SavedBlock savedFrom(const BlockPlace& place) {
    const DelayedBlock& block = *place.block;
    SavedBlock saved{block.scope, place.scripts, place.statement.number};
    statementPlace(place.statement, saved.source, saved.line);
    saved.remaining = block.remaining;
    saved.task = block.task;
    saved.element = block.element;
    saved.self = block.self;
    saved.frame = block.frame;
    return saved;
}

bool blockFields(SaveStream& s, SavedBlock& b) {
    if (!scopeReference(s, b.owner))
        return false;
    const std::string owner = s.trace && s.reading() ? s.trace->lastValue : std::string();
    if (!sceneReference(s, b.scripts) || !s.intField(b.number) || !s.nameField(b.source) || !s.intField(b.line) ||
        !s.intField(b.remaining))
        return false;
    if (s.trace && s.reading()) {
        s.trace->beginObject(nullptr);
        s.trace->field("scene", owner);
        s.trace->field("statement", SaveTrace::quote(std::string(b.source ? b.source->text : "") + ":" +
                                                     std::to_string(b.line) + " #" + std::to_string(b.number)));
        s.trace->field("remaining", std::to_string(b.remaining));
    }
    if (!contextValue(s, b.task, "task") || !contextValue(s, b.element, "element") ||
        !contextValue(s, b.self, "this") || !frameValues(s, b.frame))
        return false;
    if (s.trace && s.reading())
        s.trace->endObject();
    return true;
}

// The after statements of each scene's scripts, numbered once per load.
using NumberedStatements = std::map<const ScriptScene*, std::vector<AfterStatement>>;

// The statement a saved block names, while the scripts still hold it
// where the save found it: a block of other scripts is not the saved one.
const AfterStatement* statementOf(const SavedBlock& saved, NumberedStatements& numbered) {
    auto [at, first] = numbered.try_emplace(saved.scripts);
    if (first)
        at->second = afterStatements(saved.scripts->scope);
    if (saved.number < 0 || static_cast<size_t>(saved.number) >= at->second.size())
        return nullptr;
    const AfterStatement& statement = at->second[static_cast<size_t>(saved.number)];
    Symbol* source = nullptr;
    int32_t line = 0;
    statementPlace(statement, source, line);
    return source == saved.source && line == saved.line ? &statement : nullptr;
}

// Only into a serializable scene, and with no more locals than its
// statement's frame holds.
void restore(SavedBlock& saved, NumberedStatements& numbered) {
    auto* scene = saved.owner ? dynamic_cast<MScene*>(saved.owner->scene()) : nullptr;
    if (!scene || !sceneSaved(*scene) || !saved.scripts)
        return;
    const AfterStatement* statement = statementOf(saved, numbered);
    const int32_t locals = statement && statement->root ? statement->root->localCount : 0;
    if (!statement || static_cast<int32_t>(saved.frame.size()) > locals)
        return;
    DelayedBlock* made = script().newDelayedBlock();
    made->scope = saved.owner;
    // The pass counts down before it looks: a block due at once waits for
    // no more than the next pass.
    made->remaining = saved.remaining < 0 ? 0 : saved.remaining;
    made->block = statement->block;
    made->root = statement->root;
    made->task = saved.task.is(ValueType::Task) ? saved.task : Value();
    made->element = saved.element.is(ValueType::Element) ? saved.element : Value();
    made->self = saved.self.is(ValueType::Instance) ? saved.self : Value();
    saved.frame.resize(static_cast<size_t>(locals));
    made->frame = std::move(saved.frame);
    saved.owner->delayedBlocks.push_back(made);
}

// The waiting blocks of the serializable scenes give way to the saved ones:
// a fresh run has its own from the "init" handlers, and the saved game
// holds all of them that were still waiting.
void dropPendingBlocks(SaveWorld& world) {
    if (!world.scenes)
        return;
    for (MScene* scene : world.scenes->scenes()) {
        if (!sceneSaved(*scene))
            continue;
        for (DelayedBlock* block : scene->scope.delayedBlocks)
            script().releaseDelayedBlock(block);
        scene->scope.delayedBlocks.clear();
    }
}

} // namespace

bool afterBlocksRecord(SaveStream& s, SaveWorld& world) {
    const std::vector<BlockPlace> places = s.writing() ? pendingBlocks(world) : std::vector<BlockPlace>();
    int32_t count = static_cast<int32_t>(places.size());
    if (!s.intField(count))
        return false;
    if (s.writing()) {
        for (const BlockPlace& place : places) {
            SavedBlock saved = savedFrom(place);
            if (!blockFields(s, saved))
                return false;
        }
        return true;
    }
    if (count < 0 || count > kMaxSavedBlocks)
        return s.fail();
    const bool applies = gameStateApplies(s);
    if (applies)
        dropPendingBlocks(world);
    if (s.trace)
        s.trace->beginArray("after_blocks");
    NumberedStatements numbered;
    for (int32_t i = 0; i < count; ++i) {
        SavedBlock saved;
        if (!blockFields(s, saved))
            return false;
        if (applies)
            restore(saved, numbered);
    }
    if (s.trace)
        s.trace->endArray();
    return true;
}

} // namespace glint
