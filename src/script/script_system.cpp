/*
 * Holds the three process-wide pointers: the heap, the global scene and the running system. The
 * constructor points them at the new system and the destructor puts back the values it found, so
 * systems must end in reverse order of creation. Records that live as long as the system sit in
 * deques, whose emplace_back keeps earlier addresses valid. Released delayed calls and blocks are
 * kept on free lists and handed out again first.
 */
#include "script_system.h"

#include "script_error.h"

namespace glint {

namespace {
ScriptHeap* currentHeap = nullptr;
ScriptScene* currentGlobal = nullptr;
} // namespace

ScriptSystem* detail::runningSystem = nullptr;

ScriptHeap& scriptHeap() { return *currentHeap; }
void setScriptHeap(ScriptHeap* heap) { currentHeap = heap; }
ScriptScene* globalScene() { return currentGlobal; }
Scope* globalScope() { return currentGlobal ? &currentGlobal->scope : nullptr; }

ScriptSource* findScriptSource(Symbol* name, const char* folder) {
    return detail::runningSystem->sources.find(name, folder);
}

ScriptSystem::ScriptSystem(ScriptScene* gameScene)
    : ownGlobal_(intern("game")), globalScene(gameScene ? *gameScene : ownGlobal_), previousHeap_(currentHeap),
      previousGlobal_(currentGlobal), previousSystem_(detail::runningSystem) {
    // The globals are switched only after every member is built, so script() and scriptHeap()
    // reach a complete system.
    currentHeap = &heap;
    currentGlobal = &globalScene;
    detail::runningSystem = this;
    // The global scene is always the first entry of scenes.
    scenes.push_back(&globalScene);
    Scope& g = global();
    // The execution context is visible to scripts as #+, #@, #$ and #^.
    declareVariable(g, KindPlain, sym::plus(), &ctx.scene);
    declareVariable(g, KindPlain, sym::at(), &ctx.task);
    declareVariable(g, KindPlain, sym::dollar(), &ctx.element);
    declareVariable(g, KindPlain, sym::caret(), &ctx.item);
    Value* calls = findVariable(g, KindPlain, sym::Call_stack_array(), nullptr, true);
    callStack = calls->as<ArrayObject>();
    // Reserving the full call depth plus one lets calls up to the cap push without reallocating.
    callStack->items.reserve(kMaxCallDepth + 1);
    ctx.scope = &g;
    ctx.scene = Value::fromPointer(ValueType::Scene, &globalScene);
}

ScriptSystem::~ScriptSystem() {
    // Cleared so that later errors do not report against a scope of this system.
    if (scriptErrorScope()) setScriptErrorScope(nullptr);
    currentHeap = previousHeap_;
    currentGlobal = previousGlobal_;
    detail::runningSystem = previousSystem_;
}

ScriptScene* ScriptSystem::findScene(Symbol* name) const {
    // Symbol pointers are compared, so name must come from intern.
    for (ScriptScene* scene : scenes)
        if (scene->name == name) return scene;
    return nullptr;
}

SignalHandler* ScriptSystem::newSignalHandler() {
    handlers_.emplace_back();
    return &handlers_.back();
}

TaskDescription* ScriptSystem::newTaskDescription() {
    descriptions_.emplace_back();
    return &descriptions_.back();
}

AnimationCue* ScriptSystem::newCue() {
    cues_.emplace_back();
    return &cues_.back();
}

DelayedCall* ScriptSystem::newDelayedCall() {
    // A reused record keeps its old fields; the caller must set every one.
    if (!freeCalls_.empty()) {
        DelayedCall* call = freeCalls_.back();
        freeCalls_.pop_back();
        return call;
    }
    calls_.emplace_back();
    return &calls_.back();
}

DelayedBlock* ScriptSystem::newDelayedBlock() {
    if (!freeBlocks_.empty()) {
        DelayedBlock* block = freeBlocks_.back();
        freeBlocks_.pop_back();
        return block;
    }
    blocks_.emplace_back();
    return &blocks_.back();
}

} // namespace glint
