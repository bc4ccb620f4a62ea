// Saving a profile: the whole file (the game state and the information),
// or the information alone behind the game state the file already holds.
#include "profiles.h"

#include "engine/system/durable_file.h"
#include "engine/system/files.h"
#include "engine/system/log.h"
#include "game/save/save_writer.h"
#include "script/interpreter/interpreter.h"

namespace glint {

namespace {

// Every folder along the path, in case the player removed the per-user folder.
void createFoldersAlong(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        createDirectory(path.substr(0, slash).c_str());
}

} // namespace

bool MProfiles::saveProfile(int slot) {
    version = Value();
    std::string path;
    if (!profilePath(slot, path))
        return false;
    createFoldersAlong(path);
    SaveStream stream;
    stream.backups = settings_.backups;
    stream.beginWrite(path, kSaveFormatVersion);
    SaveWorld world = world_();
    // The previous file stays when the content cannot be built (a value
    // without a record, an overlong name): an older save beats none.
    if (!writeProfileContent(stream, world, global_, offsets)) {
        logMessage("System: cannot save the profile %s, WARNING", path.c_str());
        saveRefused(path);
        return false;
    }
    return commitSave(stream);
}

bool MProfiles::saveProfileInfo(int slot) {
    version = Value();
    std::string path;
    if (!profilePath(slot, path))
        return false;
    createFoldersAlong(path);
    SaveStream old;
    old.backups = settings_.backups;
    ProfileOffsets found;
    // The game state's bytes are kept as they are: only a file that reads
    // whole (or its good copy) is reused.
    if (old.openReadWithBackup(path, profileReadsWhole) != kSaveOpened)
        return saveProfile(slot);
    if (!readProfileLayout(old, found)) {
        setAsideDamagedFile(path); // the full save below would replace it
        return saveProfile(slot);
    }
    SaveStream stream;
    stream.backups = settings_.backups;
    if (!stream.beginWrite(path, old.dataVersion) || !rewriteProfileInfo(stream, old, global_, found))
        return saveProfile(slot);
    offsets = found;
    return commitSave(stream);
}

// With the player-file writer (the player) the file reaches the disk
// behind the game, and the tick learns the outcome; without it (the tools)
// it is on disk, or refused, already.
bool MProfiles::commitSave(SaveStream& stream) {
    if (!stream.commit()) {
        saveRefused(stream.path());
        return false;
    }
    if (SaveWriter::active())
        awaitedSave_ = stream.path();
    else
        saveWritten();
    return true;
}

void MProfiles::checkSaveOutcome() {
    SaveWriter* writer = SaveWriter::active();
    if (awaitedSave_.empty() || !writer)
        return;
    if (waitForWrites)
        writer->finish();
    switch (writer->outcome(awaitedSave_)) {
    case WriteOutcome::Pending: return;
    case WriteOutcome::Written: saveWritten(); return;
    default: saveRefused(awaitedSave_); return;
    }
}

void MProfiles::settleSave() {
    finishPlayerFileWrites();
    checkSaveOutcome();
}

void MProfiles::saveWritten() {
    awaitedSave_.clear();
    version = Value::fromNumber(kSaveFormatVersion);
    saveResult = Value::fromNumber(kSaveWritten);
    raiseDeclaredSignal(global_, sym::saved());
}

void MProfiles::saveRefused(const std::string& path) {
    logMessage("System: the game could not be saved to %s, WARNING", path.c_str());
    awaitedSave_.clear(); // path may be it
    version = Value();
    saveResult = Value::fromNumber(kSaveRefused);
    raiseDeclaredSignal(global_, sym::saved());
}

} // namespace glint
