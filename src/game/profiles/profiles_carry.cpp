// The profiles handed from one run to the run that replaces it.
#include "profiles.h"

#include "engine/system/log.h"

namespace glint {

namespace {

// Cells may hold anything a script put there; only texts and numbers mean
// the same in the next run.
Value plain(const Value& cell) { return cell.isString() || cell.isNumber() ? cell : Value(); }

} // namespace

ProfileCarry MProfiles::carry() {
    ProfileCarry carried;
    carried.index = plain(index);
    carried.version = plain(version);
    carried.loadProfilesResult = plain(loadProfilesResult);
    carried.loadResult = plain(loadResult);
    carried.loadMissingNames = plain(loadMissingNames);
    carried.saveResult = plain(saveResult);
    carried.awaitedSave = awaitedSave_;
    for (int i = 0; i < kProfileSlots; ++i)
        carried.names[i] = plain(names[i]);
    SaveStream stream;
    if (stream.beginWrite(std::string(), kSaveFormatVersion) && variableSection(stream, &global_, true, false) &&
        stream.checkpoint())
        carried.information = stream.bytes();
    return carried;
}

void MProfiles::takeSlots(const ProfileCarry& carried) {
    index = carried.index;
    version = carried.version;
    loadProfilesResult = carried.loadProfilesResult;
    loadResult = carried.loadResult;
    loadMissingNames = carried.loadMissingNames;
    saveResult = carried.saveResult;
    awaitedSave_ = carried.awaitedSave; // the new run tells the game what became of it
    for (int i = 0; i < kProfileSlots; ++i)
        names[i] = carried.names[i];
}

void MProfiles::takeInformation(const ProfileCarry& carried) {
    if (carried.information.empty())
        return;
    SaveStream stream;
    if (stream.openBytes(carried.information) != kSaveOpened || !variableSection(stream, &global_, true, false) ||
        !stream.checkpoint())
        logMessage("System: the profile information could not be carried into the new run, WARNING");
}

} // namespace glint
