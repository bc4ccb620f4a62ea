// The run's side of saved games: the world a game state is written from
// and read into, and whole profile files for the profile code and the
// headless driver.
#include "app/application.h"
#include "engine.h"
#include "engine/system/log.h"
#include "game/inventory/inventory.h"
#include "game/save/profile_file.h"
#include "game/save/save_names.h"
#include "game/sound/sound_player.h"
#include "scene/scene.h"
#include "resource/files/text_file.h"
#include "scene/sound/scene_sound.h"
#include "script/script_system.h"

namespace glint {

// Builds a view of the run that the save code writes from and reads into. The music and scene
// callbacks capture nothing; each looks up the run through engine() when called, and does nothing
// if there is no run or the needed part is missing.
SaveWorld MEngine::saveWorld() {
    SaveWorld world;
    world.scenes = &scenes;
    world.inventory = inventory.get();
    world.itemSlots = navigation ? navigation->itemSlots : nullptr;
    // Before a run's first switch the scene it heads for is its play scene.
    world.playScene = playScene() ? playScene() : destination();
    world.currentMusic = [] () -> ScriptSound* {
        MEngine* run = engine();
        return run && run->soundPlayer ? run->soundPlayer->wantedMusic() : nullptr;
    };
    world.requestMusic = [](ScriptSound* sound, float fadeSeconds) {
        MEngine* run = engine();
        if (run && run->soundPlayer)
            run->soundPlayer->requestMusic(dynamic_cast<MSceneSound*>(sound), fadeSeconds);
    };
    // A scene restored from a save is loaded and prepared with the run's own load context. Only
    // when hold is set are its resources acquired too.
    world.readyScene = [](MScene& scene, bool hold) {
        MEngine* run = engine();
        if (!run)
            return;
        SceneLoadContext context = run->sceneLoadContext();
        // Its clocks are the saved game's already: the first update that
        // places its elements must not advance them.
        context.hooks.firstUpdate = [](MScene& shown) {
            shown.clockRuns = false;
            shown.update(false);
        };
        scene.load(context);
        scene.prepare(context);
        if (hold)
            scene.acquireResources(context);
    };
    world.closeScene = [](MScene& scene) {
        MEngine* run = engine();
        if (run && run->navigation)
            run->navigation->closeAtOnce(scene);
    };
    world.revision = {app.settings.gameRevision, intern(app.settings.version)};
    world.renames = &renames;
    return world;
}

void MEngine::loadRenames() {
    MTextFile file;
    if (!file.loadText(kRenamesPath))
        return;
    if (file.size() > kMaxRenamesFileSize) {
        debugTraceAt(kRenamesPath, 1, "ERROR: the file is larger than %d bytes and is not read", kMaxRenamesFileSize);
        return;
    }
    std::vector<RenameProblem> problems;
    renames.read(std::string_view(file.data(), static_cast<size_t>(file.size())), problems);
    for (const RenameProblem& problem : problems)
        debugTraceAt(kRenamesPath, problem.line, "ERROR: %s", problem.text.c_str());
}

// The three steps are chained with &&, so a failed start skips writing, and a failed write skips
// the commit; any failure returns false. Backups follow the in-game-saves setting.
bool MEngine::writeProfileFile(const std::string& path) {
    SaveStream stream;
    stream.backups = app.settings.supportIngameSaves;
    SaveWorld world = saveWorld();
    ProfileOffsets offsets;
    return stream.beginWrite(path, kSaveFormatVersion) &&
           writeProfileContent(stream, world, script_->global(), offsets) && stream.commitNow();
}

// Reads through names that apply the renames file. Only a successful full read is reported to the
// profiles, with the game's revision.
int MEngine::readProfileFile(const std::string& path, bool full) {
    SaveNames names(&renames);
    const int result = readProfileFile(path, full, names);
    if (result == kSaveOpened && full)
        profiles->savedGameRead(names, app.settings.gameRevision);
    return result;
}

// A failure to open returns the open result unchanged, so callers can tell a missing or unreadable
// file from a damaged one.
int MEngine::readProfileFile(const std::string& path, bool full, SaveNames& names) {
    SaveStream stream;
    stream.backups = app.settings.supportIngameSaves;
    int opened = stream.openRead(path);
    if (opened != kSaveOpened)
        return opened;
    // Whole or nothing, as a player's load.
    SaveStream check;
    // A second stream probes the same bytes first. If the whole profile does not parse,
    // kSaveDamaged is returned before anything is read into the world, so a bad file never
    // half-loads.
    check.openBytes(stream.bytes(), path);
    check.probe = true;
    if (!profileReadsWhole(check))
        return kSaveDamaged;
    SaveWorld world = saveWorld();
    ProfileOffsets offsets;
    // The real read resolves its names through the caller's SaveNames, which the two-argument
    // overload then hands to the profiles.
    stream.names = &names;
    return readProfileContent(stream, world, &script_->global(), full, nullptr, offsets) ? kSaveOpened
                                                                                        : kSaveDamaged;
}

} // namespace glint
