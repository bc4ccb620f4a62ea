// The player's profiles: up to five named slots, each with one file in the
// per-user folder that holds the profile information (the global "?"
// variables, kept across games) and a saved game, and the list file that
// remembers the names and the current slot. Scripts see the slots through
// the global variables bound here and ask for saves and loads; the engine
// serves those requests at the scene switch and in the game tick.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/save/profile_file.h"

namespace glint {

// What the profile files are named and where they live.
struct ProfileSettings {
    std::string folder;              // the per-user folder
    std::string listExt = "sav";     // BuildProfilesListExt: the list and the game properties
    std::string saveExt = "profile"; // BuildSavegameExt: one file per profile
    bool backups = false;            // BuildSupportIngameSaves: ".tmp" copies and autosaves
};

enum SaveRequest : int32_t {
    kNoSaveRequest = 0,
    kConditionalSave = 1,   // an autosave, dropped unless the game is at rest
    kUnconditionalSave = 2, // a save the scripts insist on
};

// LoadProfilesResult when the list was read but a slot had to go.
constexpr int kProfileDropped = -3;
// SaveResult: the save is on disk, or the disk refused it.
constexpr int kSaveWritten = 0;
constexpr int kSaveRefused = -2;

// The profiles as a run hands them to the run that replaces it when the
// game goes back to its start for a load or a new game. The slots, the
// current slot, the results scripts read and the profile information in
// memory belong to the player, not to the game left behind, so they stay
// as they are, saved or not.
struct ProfileCarry {
    Value index, version, loadProfilesResult, loadResult, loadMissingNames, saveResult;
    std::string awaitedSave; // a save still on its way to the disk
    Value names[kProfileSlots];
    std::vector<uint8_t> information; // the information section on a stream of its own
};

class SaveNames;

// When an older revision of the game wrote the saved game just read in
// full, and its game state was applied: the global function on_upgrade,
// when the scripts define it, runs with that revision, so that the game can
// mend what no renames can before its first update.
void upgradeSavedGame(const SaveNames& names, int32_t revision);

class MProfiles {
public:
    // world gives the run's saved-game view when a save or load needs it.
    MProfiles(ProfileSettings settings, Scope& global, std::function<SaveWorld()> world);
    MProfiles(const MProfiles&) = delete;
    MProfiles& operator=(const MProfiles&) = delete;

    // "Max_profiles", "Profile_names[]", "Profile_index", "Profile_version",
    // "LoadProfilesResult", "LoadResult", "LoadMissingNames" and
    // "SaveResult" in the global scope.
    void bind();

    // The file of slot (1 to kProfileSlots) whose name is a string of ASCII
    // letters and digits only; false for any other slot.
    bool profilePath(int slot, std::string& path) const;
    std::string listPath() const;
    // "Profile_index" rounded half away from zero, 0 when it is no number.
    int currentSlot() const;

    // Loading step 9: the list, then every slot's file is checked; a slot
    // whose file is missing or damaged is dropped and the list saved again.
    void loadList();
    bool saveList();
    // A full save of the game state and the information; the previous file
    // stays when the content cannot be built. "Profile_version" stays none
    // until the file is on disk (see checkSaveOutcome).
    bool saveProfile(int slot);
    // Rewrites only the information behind the old file's game state; a
    // file that cannot be reused gets a full save.
    bool saveProfileInfo(int slot);
    // Once the save handed to the player-file writer is on disk:
    // "Profile_version" 114 and "SaveResult" 0; once the disk refused it:
    // "Profile_version" none, "SaveResult" -2 and a warning. Either way the
    // global signal "saved" is raised. Called every tick; nothing while the
    // save is still on its way.
    void checkSaveOutcome();
    // Waits for the save on its way, then checkSaveOutcome.
    void settleSave();
    // A driven run learns a save's outcome at the first tick after it, so
    // that it repeats exactly whatever the disk's pace (see
    // checkSaveOutcome).
    bool waitForWrites = false;
    // The slot's file read whole, nothing applied: 0, kSaveMissing or
    // kSaveDamaged. A damaged file is set aside and its good ".tmp" copy,
    // if any, takes its place.
    int checkFile(int slot);
    // 0, kSaveMissing or kSaveDamaged. The whole file is read and checked
    // before anything is applied, so a damaged file changes nothing.
    // Without full only the information is applied; with key nothing is
    // and the value of "?" + key is copied to result.
    int loadProfile(int slot, bool full, Symbol* key, Value* result);
    // loadProfile, then "LoadResult" and the global signal "load".
    void loadProfileAndSignal(int slot, bool full, Symbol* key, Value* result);
    // A saved game was read in full (by a load or by the headless player):
    // "LoadMissingNames" counts the names it holds that this version lacks,
    // and with upgrade, upgradeSavedGame follows.
    void savedGameRead(const SaveNames& names, int32_t revision, bool upgrade = true);
    // The load asked for fails with result before anything is read into
    // the game (its file did not pass checkFile), as loadProfileAndSignal
    // would have failed.
    void refuseLoad(int result);
    // The global "?" variables (a lowercase letter after the "?") become
    // none, their arrays empty.
    void clearProfileInfo();
    void deleteProfileFiles(int slot);
    // The list file and every file of the folder with the profile extension.
    void deleteAllProfileFiles();

    // The requests scripts make, served by the scene switch (the save,
    // then the load) and by the game tick (saves, see
    // MEngine::serveSaveRequest).
    void serveSwitchSave(int slot);
    void serveSwitchLoad(int slot);
    // A load asked for that will not be served is dropped with a log line.
    void dropLoadRequest(const char* reason);
    int32_t saveRequest = kNoSaveRequest;
    bool loadRequest = false;
    // reset_profile: the next scene switch begins a new game from the
    // start of the game (MEngine::serveSwitchRequests).
    bool newGameRequest = false;

    // For the run that replaces this one (profile_carry.cpp): carry, then
    // in the new run takeSlots where loading step 9 would read the list,
    // and takeInformation once the baseline is taken, so that the
    // information stays changed and goes into the next save.
    ProfileCarry carry();
    void takeSlots(const ProfileCarry& carried);
    void takeInformation(const ProfileCarry& carried);

    Value maxProfiles, index, version, loadProfilesResult, loadResult, loadMissingNames, saveResult;
    Value names[kProfileSlots]; // the cells of "Profile_names[]"
    ProfileOffsets offsets;     // of the profile file last read or written

private:
    bool readList(SaveStream& s);
    // The names behind slot move down one place; the current slot follows.
    void dropSlot(int slot);
    int listedSlot() const;
    // Hands the built file to the disk and tells the game when it is there.
    bool commitSave(SaveStream& stream);
    void saveWritten();
    void saveRefused(const std::string& path);

    ProfileSettings settings_;
    Scope& global_;
    std::function<SaveWorld()> world_;
    std::string awaitedSave_; // the file of a save handed over and not yet on disk
};

} // namespace glint
