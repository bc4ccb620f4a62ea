// Loading a profile: its information, or its information and saved game,
// or one value of its information; and the requests served by the switch.
#include "profiles.h"

#include "engine/system/durable_file.h"
#include "engine/system/log.h"
#include "game/save/save_names.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

int MProfiles::loadProfile(int slot, bool full, Symbol* key, Value* result) {
    settleSave(); // so that the save's outcome cannot overwrite what the load sets
    if (!key)
        version = Value();
    std::string path;
    if (!profilePath(slot, path))
        return kSaveMissing;
    SaveStream stream;
    stream.backups = settings_.backups;
    int opened = stream.openReadWithBackup(path, profileReadsWhole);
    if (opened != kSaveOpened)
        return opened;
    if (!key)
        version = Value::fromNumber(stream.formatVersion);
    SaveWorld world = world_();
    SaveKeyLookup lookup{key, result};
    SaveNames names(world.renames);
    stream.names = &names;
    if (full)
        loadMissingNames = Value::fromNumber(0);
    if (readProfileContent(stream, world, &global_, full, key ? &lookup : nullptr, offsets)) {
        if (full)
            savedGameRead(names, world.revision.number);
        return kSaveOpened;
    }
    // The check above read all of it; only a reader that fails when it
    // applies what the check accepted comes here.
    logMessage("System: the profile %s failed while it was applied, ERROR", path.c_str());
    if (full)
        setAsideDamagedFile(path);
    return kSaveDamaged;
}

void MProfiles::savedGameRead(const SaveNames& names, int32_t revision, bool upgrade) {
    loadMissingNames = Value::fromNumber(static_cast<double>(names.missing().size()));
    if (upgrade)
        upgradeSavedGame(names, revision);
}

void upgradeSavedGame(const SaveNames& names, int32_t revision) {
    if (!names.applied || names.savedRevision >= revision || !detail::runningSystem)
        return;
    static Symbol* const onUpgrade = intern("on_upgrade");
    const Value saved = Value::fromNumber(names.savedRevision);
    callGlobalEvent(onUpgrade, &saved);
}

void MProfiles::loadProfileAndSignal(int slot, bool full, Symbol* key, Value* result) {
    loadResult = Value::fromNumber(loadProfile(slot, full, key, result));
    raiseDeclaredSignal(global_, sym::load());
}

void MProfiles::refuseLoad(int result) {
    loadRequest = false;
    version = Value();
    loadResult = Value::fromNumber(result);
    raiseDeclaredSignal(global_, sym::load());
}

void MProfiles::serveSwitchSave(int slot) {
    if (saveRequest == kNoSaveRequest)
        return;
    saveRequest = kNoSaveRequest;
    if (slot > 0)
        saveProfile(slot);
}

void MProfiles::serveSwitchLoad(int slot) {
    if (slot > 0 && loadRequest) {
        loadRequest = false;
        loadProfileAndSignal(slot, true, nullptr, nullptr);
    }
    dropLoadRequest("there is no current player");
}

void MProfiles::dropLoadRequest(const char* reason) {
    if (!loadRequest)
        return;
    loadRequest = false;
    logMessage("System: the load of the saved game asked for is dropped: %s", reason);
}

} // namespace glint
