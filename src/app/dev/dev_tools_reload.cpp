// The live reload: edits under data/ restart the run on the scene the
// player is in, and the game state comes back as a saved game brings it.
// Also what the tools do around each engine step.
#include "dev_tools.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "game/navigation/navigation.h"
#include "scene/scene.h"
#include "script/compiler/script_source.h"
#include "script/script_system.h"

#include <algorithm>
#include <cstdio>

namespace glint {

namespace {

// Editors write swap, backup and probe files beside the ones they save.
bool editorLeftover(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto endsWith = [&name](const char* end) {
        const std::string tail(end);
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name.empty() || name[0] == '.' || name[0] == '#' || endsWith("~") || endsWith(".swp") ||
           endsWith(".swx") || endsWith(".tmp") || name == "4913";
}

} // namespace

// Script files are read as they are saved, except one whose saved text was
// refused: the game goes on with its last good text until the file changes.
bool MDevTools::serveScript(const std::string& path, std::string& text) {
    if (!loadGameScriptFile(path, text))
        return false;
    if (!instance_)
        return true;
    instance_->saved_[path] = text;
    auto rejected = instance_->rejected_.find(path);
    auto good = instance_->good_.find(path);
    if (rejected != instance_->rejected_.end() && rejected->second.text == text && good != instance_->good_.end())
        text = good->second;
    instance_->served_[path] = text;
    return true;
}

void MDevTools::afterInput() {
    MEngine* engine = app_.engine();
    if (engine && app_.runNumber != run_)
        noticeNewRun(*engine);
    if (engine) {
        // What the tools took is not the game's to see.
        for (int code : takenKeys_)
            engine->input.keyPressed[code] = engine->input.keyReleased[code] = 0;
        if (console_.open)
            engine->input.clearEdges();
    }
    takenKeys_.clear();
    swallowChar_ = 0;
    pollWatcher();
    if (reloadRequested_ && !reloading_ && engine && !engine->endRequested) {
        reloadRequested_ = false;
        startReload();
    }
}

void MDevTools::noticeNewRun(MEngine& engine) {
    run_ = app_.runNumber;
    runSettled_ = false;
    engine.loadingClickWaived = reloading_;
    engine.scriptSystem().printOutput = printed;
    served_.clear();
    saved_.clear();
    errorsByFile_.clear();
    hints_ = HintTrace{}; // its tasks belonged to the run before
    hintsFresh_ = false;
}

void MDevTools::pollWatcher() {
    bool changed = false;
    for (const std::string& path : watcher_.poll()) {
        if (editorLeftover(path))
            continue;
        say(path.empty() ? "data/ changed" : "changed: data/" + path);
        changed = true;
    }
    if (changed)
        requestReload();
}

std::string MDevTools::statePath() const { return app_.userFolder + "/dev_reload.state"; }

void MDevTools::startReload() {
    MEngine& engine = *app_.engine();
    reloading_ = true;
    restoring_ = false;
    restarts_ = 1;
    restartScene_.clear();
    openSubScenes_.clear();
    carried_.clear();
    lastReloadErrors_.clear();
    if (engine.started && engine.phase == 0 && engine.playScene()) {
        restoring_ = engine.writeProfileFile(statePath());
        if (!restoring_)
            say("reload: the game state could not be kept; the game starts anew");
        restartScene_ = engine.playScene()->name->text;
        carryVariables(engine);
        for (const LayerSlot& slot : engine.navigation->subSlots)
            if (slot.scene && slot.scene->name)
                openSubScenes_.push_back(slot.scene->name->text);
    }
    say("reload");
    engine.requestEnd(true, restartScene_.c_str(), "");
}

void MDevTools::afterStep() {
    MEngine* engine = app_.engine();
    if (!engine)
        return;
    if (engine->started && !runSettled_) {
        runSettled_ = true;
        if (reloading_)
            finishReload(*engine);
        else
            acceptServedTexts(); // what the game started with
    }
    weighHints(*engine);
    updateTitle(*engine);
}

// The hint page asks the hint engine between frames, not while drawing:
// the search runs the tasks' own "on_hint" functions.
void MDevTools::weighHints(MEngine& engine) {
    constexpr uint32_t kEveryTicks = 25; // a quarter of a second of game time
    if (page_ != InspectorPage::Hints || !engine.started || engine.phase != 0 || !engine.hints)
        return;
    if (!hintsFresh_ || engine.tickCount - hintsTick_ >= kEveryTicks) {
        engine.hints->analyse(hints_);
        hintsTick_ = engine.tickCount;
        hintsFresh_ = true;
    }
}

std::vector<std::string> MDevTools::changedScripts() const {
    std::vector<std::string> changed;
    for (const auto& [path, text] : served_) {
        auto good = good_.find(path);
        if (good == good_.end() || good->second != text)
            changed.push_back(path);
    }
    return changed;
}

void MDevTools::finishReload(MEngine& engine) {
    const std::vector<std::string> changed = changedScripts();
    bool rejectedNow = false;
    for (const std::string& path : changed) {
        auto errors = errorsByFile_.find(path);
        if (errors == errorsByFile_.end())
            continue;
        if (good_.count(path)) {
            // It ran before: back to that text, with these errors shown.
            rejected_[path] = Rejected{served_[path], errors->second};
            rejectedNow = true;
        } else {
            lastReloadErrors_.insert(lastReloadErrors_.end(), errors->second.begin(), errors->second.end());
        }
    }
    if (rejectedNow && restarts_ < 3) {
        ++restarts_;
        say("reload: a script did not compile; its last good text runs");
        engine.requestEnd(true, restartScene_.c_str(), "");
        return;
    }
    acceptServedTexts();
    // A file whose saved text is no longer the one refused has compiled.
    for (auto it = rejected_.begin(); it != rejected_.end();) {
        auto saved = saved_.find(it->first);
        it = saved != saved_.end() && saved->second != it->second.text ? rejected_.erase(it) : std::next(it);
    }
    if (restoring_) {
        if (engine.readProfileFile(statePath(), true) != 0)
            say("reload: the game state could not be read back");
        restoreVariables(engine);
        for (const std::string& name : openSubScenes_)
            if (MScene* scene = engine.findScene(intern(name.c_str())))
                engine.navigation->openScene(scene);
        std::remove(statePath().c_str());
    }
    reloading_ = restoring_ = false;
    updateBanner();
}

// The variables a player's save would keep by their names (a lowercase
// letter or "_" first), whatever scene holds them.
void MDevTools::carryVariables(MEngine& engine) {
    for (const MScene* scene : engine.scenes.scenes()) {
        if (!scene->name)
            continue;
        for (const VariableEntry* entry : scene->scope.list(KindPlain)) {
            const char first = entry->name->text[0];
            const bool saved = (first >= 'a' && first <= 'z') || first == '_';
            if (saved && !entry->array && (entry->cell->isNumber() || entry->cell->isString()))
                carried_.push_back({scene->name->text, entry->name->text, *entry->cell});
        }
    }
}

void MDevTools::restoreVariables(MEngine& engine) {
    for (const CarriedVariable& carried : carried_) {
        MScene* scene = engine.findScene(intern(carried.scene.c_str()));
        if (!scene)
            continue;
        if (Value* cell = findVariable(scene->scope, KindPlain, intern(carried.name.c_str()), nullptr, true))
            *cell = carried.value;
    }
    carried_.clear();
}

void MDevTools::acceptServedTexts() {
    for (const auto& [path, text] : served_)
        good_[path] = text;
}

void MDevTools::updateBanner() {
    banner_.clear();
    for (const auto& [path, rejected] : rejected_)
        banner_.insert(banner_.end(), rejected.errors.begin(), rejected.errors.end());
    banner_.insert(banner_.end(), lastReloadErrors_.begin(), lastReloadErrors_.end());
}

} // namespace glint
