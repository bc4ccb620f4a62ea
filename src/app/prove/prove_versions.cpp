/*
 * Proves that saves made by an older version of the game continue in a newer one. proveSavesFrom
 * plays the old version once with a ProveDriver told to export saves into a scratch folder; each
 * save records its step, scene, game revision and the progress it keeps (keptProgress). Then, for
 * each save in order, it plays the new version in a fresh run whose driver continues from that
 * save. There continueSave follows renames to the saved scene, loads the file, and lostProgress
 * checks that every kept item, solved task and hidden element survived. The first save that fails
 * to load, loses progress or gets stuck ends the proof with status 1.
 */
#include "prove_versions.h"

#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/run/engine.h"
#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "engine/system/numbers.h"
#include "engine/system/system.h"
#include "game/inventory/inventory.h"
#include "game/save/save_names.h"
#include "game/save/save_state.h"
#include "prove.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace fs = std::filesystem;

namespace {

// A flag bit tested directly against element->flags; keptProgress counts a hidden element as kept
// only when this bit is set.
constexpr uint32_t kVisibleAtBaseline = 1u << 16;

// A task already completed at baseline is not progress the save must carry, so only a completion
// reached since then counts.
bool solvedSince(const ScriptTask& task) {
    return task.state == TaskCompleted && task.baselineState != TaskCompleted;
}

// Symbols are interned, so names compare by pointer; null when the scene has no element of that
// name.
MElement* elementNamed(const MScene& scene, Symbol* name) {
    for (MElement* element : scene.elements)
        if (element->name == name)
            return element;
    return nullptr;
}

// Null when the scope has no such variable, when it holds something other than a task, or when its
// pointer is empty.
ScriptTask* taskNamed(MScene& scene, Symbol* name) {
    Value* cell = findVariable(scene.scope, KindTask, name, nullptr, false);
    return cell && cell->is(ValueType::Task) && cell->pointer ? cell->as<ScriptTask>() : nullptr;
}

// If several instances are bound to the same element, the last one visited wins; null when none
// is.
ScriptTask* instanceFor(ScriptTask* task, const MElement* element) {
    ScriptTask* found = nullptr;
    forEachTaskInstance(task, [&](ScriptTask* instance) {
        if (instance->element == element)
            found = instance;
    });
    return found;
}

// Loss is reported only when the item still exists under its followed name and a count differs: 3
// found and 1 used in the save against 2 and 1 after the load gives "loses ...: 3 found and 1 used
// in the save, 2 and 1 after the load". A missing item or inventory reports nothing.
std::string itemLost(MEngine& engine, const KeptThing& kept, Symbol* now) {
    const InventoryItem* item = engine.inventory ? engine.inventory->findItem(now) : nullptr;
    if (!item || (item->count == kept.count && item->usedCount == kept.used))
        return "";
    return "loses " + renamedThing(RenameKind::Item, kept.name) + ": " + std::to_string(kept.count) +
           " found and " + std::to_string(kept.used) + " used in the save, " + std::to_string(item->count) +
           " and " + std::to_string(item->usedCount) + " after the load";
}

// For a per-element task the check moves to that element's instance; a missing task, element or
// instance reports nothing, as does one still completed.
std::string taskLost(MScene& scene, const KeptThing& kept, Symbol* now, Symbol* element) {
    ScriptTask* task = taskNamed(scene, now);
    if (task && element) {
        const MElement* shown = elementNamed(scene, element);
        task = shown ? instanceFor(task, shown) : nullptr;
    }
    if (!task || task->state == TaskCompleted)
        return "";
    std::string thing = renamedThing(RenameKind::Task, kept.name);
    if (kept.element)
        thing += std::string(" for $") + kept.element->text;
    return "loses " + thing + ": solved in the save, " + taskStateText(task->state) + " after the load";
}

// The element was hidden in the save; it counts as lost only when it still exists and is visible
// after the load.
std::string elementLost(const MScene& scene, const KeptThing& kept, Symbol* now) {
    const MElement* element = elementNamed(scene, now);
    if (!element || !element->hasFlag(kElementVisible))
        return "";
    return "loses " + renamedThing(RenameKind::Element, kept.name) + ": hidden in the save, shown after the load";
}

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
public:
    // mkdtemp replaces XXXXXX in place and creates the folder; on failure path stays empty, which
    // callers treat as having no folder. When the temporary folder cannot be found, /tmp is used.
    ScratchFolder() {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        std::string pattern = ((error ? fs::path("/tmp") : temporary) / "glint-saves-from-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    // Removes the exported saves and every per-run user folder with it; errors are ignored.
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;
};

// One run of the game in folder, as a first-time player with the per-user
// folder user; false when the game or its window cannot be used.
bool playGame(const std::string& folder, const std::string& user, bool streaming, ProveDriver& driver) {
    // A failure to create the user folder is ignored here.
    std::error_code error;
    fs::create_directories(user, error);
    if (!systemChangeGame(folder.c_str()))
        return false;
    resourceMountArchive(resolveDataPath("data.pak"));
    // Each run proves the same way every time.
    seedRandomWith(1);
    return runDriven(driver, streaming, user);
}

// "scene room1, item ^key": what the save names that the new version lacks.
std::string lacked(const ProveDriver& driver) {
    // Names are joined with ", "; the result is empty when the save names nothing the new version
    // lacks.
    std::string names;
    for (const std::string& name : driver.missingNames())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// What went wrong with a save continued in the new version.
std::string continuedFailure(const ProveDriver& driver) {
    // An empty verdict means the run ended without one; a verdict starting "stuck after " gets "is
    // " so it reads after "the save continued in NAME", as in "is stuck after 12 steps in cellar".
    const std::string& verdict = driver.verdict();
    std::string what = verdict.empty()                  ? "stops before the proof could end"
                       : verdict.rfind("stuck after ", 0) == 0 ? "is " + verdict
                                                              : verdict;
    if (const std::string names = lacked(driver); !names.empty())
        what += "; it lacks what the save names: " + names;
    return what;
}

} // namespace

// Kept are items found or used at least once, and, only in scenes a save holds, each task and
// per-element instance solved since baseline, plus each script-changed, non-runtime element that
// has the kVisibleAtBaseline bit but is now hidden. Names are recorded as they stand in this
// revision.
std::vector<KeptThing> keptProgress(const MEngine& engine) {
    std::vector<KeptThing> kept;
    if (engine.inventory)
        for (const auto& item : engine.inventory->items)
            if (item->count != 0 || item->usedCount != 0)
                kept.push_back({RenameKind::Item, {nullptr, item->name}, nullptr, item->count, item->usedCount});
    for (MScene* scene : engine.scenes.scenes()) {
        if (!sceneSaved(*scene))
            continue;
        for (ScriptTask* task : scene->scope.tasks) {
            if (solvedSince(*task))
                kept.push_back({RenameKind::Task, {scene->name, task->name}});
            forEachTaskInstance(task, [&](ScriptTask* instance) {
                if (instance->element && solvedSince(*instance))
                    kept.push_back({RenameKind::Task, {scene->name, task->name}, instance->element->name});
            });
        }
        for (const MElement* element : scene->elements)
            if (element->hasFlag(kElementChangedByScript) && !element->hasFlag(kElementRuntime) &&
                (element->flags & kVisibleAtBaseline) && !element->hasFlag(kElementVisible))
                kept.push_back({RenameKind::Element, {scene->name, element->name}});
    }
    return kept;
}

// Each kept name is followed through renames from the save's revision; the first loss found is
// returned, so later ones go unreported. A task or element whose scene no longer exists reports
// nothing.
std::string lostProgress(MEngine& engine, const OldSave& save) {
    const SaveRenames& renames = engine.renames;
    for (const KeptThing& kept : save.kept) {
        const ScopedName now = renames.follow(kept.kind, kept.name, save.revision);
        std::string lost;
        if (kept.kind == RenameKind::Item) {
            lost = itemLost(engine, kept, now.name);
        } else if (MScene* scene = engine.findScene(now.scene)) {
            Symbol* element =
                kept.element ? renames.follow(RenameKind::Element, {kept.name.scene, kept.element}, save.revision).name
                             : nullptr;
            lost = kept.kind == RenameKind::Task ? taskLost(*scene, kept, now.name, element)
                                                 : elementLost(*scene, kept, now.name);
        }
        if (!lost.empty())
            return lost;
    }
    return "";
}

void ProveDriver::exportSaves(const std::string& folder, int every, std::vector<OldSave>* saves) {
    exportFolder_ = folder;
    // Any value below 1 becomes 1: 0 or -3 both give 1.
    exportEvery_ = every < 1 ? 1 : every;
    exported_ = saves;
}

void ProveDriver::continueFrom(const OldSave& save) { continued_ = &save; }

// Step, scene, revision and kept progress are taken before writing; a failed write ends the proof
// and the save is not added to the list.
void ProveDriver::exportSave(MEngine& engine) {
    OldSave save;
    save.step = steps_;
    // One file per step, as "step-40.profile".
    save.path = exportFolder_ + "/step-" + std::to_string(steps_) + ".profile";
    const MScene* scene = engine.destination();
    save.scene = scene && scene->name ? scene->name->text : "";
    save.revision = app->settings.gameRevision;
    save.kept = keptProgress(engine);
    if (!engine.writeProfileFile(save.path)) {
        end(1, "stuck after " + std::to_string(steps_) + " steps in " + sceneName(engine) +
                   ": the game cannot be saved");
        return;
    }
    exported_->push_back(std::move(save));
}

// As a player who installed the update and continues: the game goes on in
// a fresh run at the scene the save was made in, where it is loaded.
void ProveDriver::continueSave(MEngine& engine) {
    // The idle-frame count restarts for the fresh run.
    loaded_ = true;
    idleFrames_ = 0;
    const OldSave& save = *continued_;
    Symbol* savedScene = intern(save.scene.c_str());
    // The saved scene name follows renames from the save's revision; if the new version lacks it,
    // the run goes on at the current destination.
    MScene* scene = engine.findScene(engine.renames.follow(RenameKind::Scene, {nullptr, savedScene}, save.revision).name);
    app->goOnInFreshRun(engine.handOver(scene ? scene : engine.destination(), false));
    MEngine& fresh = *app->engine();
    SaveNames names(&fresh.renames);
    // names gathers what the save names that the new version lacks; missing_ keeps them even when
    // loading fails, so the report can still list them.
    const bool loads = fresh.readProfileFile(save.path, true, names) == kSaveOpened;
    missing_ = names.missing();
    if (!loads) {
        end(1, "does not load");
        return;
    }
    // What the engine kept of the save, before the game's own mending.
    if (const std::string lost = lostProgress(fresh, save); !lost.empty()) {
        end(1, lost);
        return;
    }
    fresh.profiles->savedGameRead(names, app->settings.gameRevision);
    lastHint_ = nullptr;
}

int proveSavesFrom(const ProveOptions& options, const std::vector<ScriptedInput>& inputs, std::FILE* out) {
    // Both folders count from where the proof started, whatever the runs
    // make the working folder.
    std::error_code error;
    const std::string oldFolder = fs::absolute(options.savesFrom, error).string();
    const std::string newFolder = fs::absolute(options.player.gameDir, error).string();
    // Messages use the folders as given, not the absolute paths.
    const std::string& oldName = options.savesFrom;
    const std::string& newName = options.player.gameDir;
    if (!systemInit(newFolder.c_str()))
        return 1;
    holdDisplay();
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fprintf(out, "the saves of %s have no folder to go to\n", oldName.c_str());
        return 1;
    }
    std::vector<OldSave> saves;
    {
        // The old run lives in its own block so its driver is destroyed before any continued run
        // starts.
        ProveDriver old(options, inputs, out);
        old.exportSaves(scratch.path, options.every, &saves);
        if (!playGame(oldFolder, scratch.path + "/user-old", options.player.streaming, old) || old.status() != 0) {
            std::fprintf(out, "%s does not finish: %s\n", oldName.c_str(),
                         old.verdict().empty() ? "the game could not be played" : old.verdict().c_str());
            std::fflush(out);
            return 1;
        }
    }
    // Saves are continued in the order they were exported, each in its own user folder (user-1,
    // user-2, ...) so no run sees another's per-user state; the first failure ends the proof.
    for (size_t i = 0; i < saves.size(); ++i) {
        const OldSave& save = saves[i];
        // The continued driver is given no output; this loop writes its per-save line from the
        // verdict.
        ProveDriver continued(options, inputs, nullptr);
        continued.continueFrom(save);
        const bool played =
            playGame(newFolder, scratch.path + "/user-" + std::to_string(i + 1), options.player.streaming, continued);
        if (!played || continued.status() != 0) {
            std::fprintf(out, "stuck after %d steps of %s: the save continued in %s %s\n", save.step, oldName.c_str(),
                         newName.c_str(), played ? continuedFailure(continued).c_str() : "could not be played");
            std::fflush(out);
            return 1;
        }
        const std::string names = lacked(continued);
        std::fprintf(out, "from step %d of %s: %s%s\n", save.step, oldName.c_str(), continued.verdict().c_str(),
                     names.empty() ? "" : ("; it lacks what the save names: " + names).c_str());
        std::fflush(out);
    }
    // Reached only when every save continued, and also when the old run exported none, which
    // prints 0 saves.
    std::fprintf(out, "finished from every save of %s (%zu saves)\n", oldName.c_str(), saves.size());
    std::fflush(out);
    return 0;
}

} // namespace glint
