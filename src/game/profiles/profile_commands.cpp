/*
 * Ties the profile script commands to one MProfiles object and, for reset_profile, an MNavigation
 * whose item slots it empties. registerProfileCommands stores both pointers in file-level statics
 * that every callback reads, so it must run before any command is called; a null profiles pointer
 * stores nulls and registers nothing. Four commands only set request flags on the profiles object
 * (newGameRequest, loadRequest, saveRequest) for the scene switch or game tick to serve, while the
 * others act on files or the "?" variables at once.
 */
#include "profile_commands.h"

#include "game/navigation/navigation.h"
#include "profiles.h"
#include "script/commands/commands.h"

namespace glint {

namespace {

MProfiles* served = nullptr;
MNavigation* navigation = nullptr;

// The current slot, 0 outside 1 to 5.
int currentOrNone() {
    int slot = served->currentSlot();
    // For example, an index of 0 or 7 gives 0, which profilePath rejects, so delete_profile then
    // removes nothing.
    return slot >= 1 && slot <= kProfileSlots ? slot : 0;
}

// A new game: it begins from the start of the game at the next scene switch.
uint32_t commandResetProfile(Value*, int) {
    // Without navigation the profile is still reset; only the item slots are skipped.
    if (navigation)
        for (LayerSlot& slot : navigation->itemSlots)
            slot = LayerSlot{};
    served->clearProfileInfo();
    // Clears a pending loadRequest, with a log line, so no saved game is loaded alongside the new
    // game.
    served->dropLoadRequest("a new game begins");
    served->newGameRequest = true;
    return 0;
}

// delete_profile [index]: the slot's name stays; only its files go.
uint32_t commandDeleteProfile(Value* args, int) {
    // A number is rounded to a slot; anything else falls back to the current slot.
    served->deleteProfileFiles(args[0].isNumber() ? static_cast<int>(roundToInteger(args[0].number))
                                                  : currentOrNone());
    return 0;
}

uint32_t commandLoadProfileState(Value*, int) {
    served->loadRequest = true;
    return 0;
}

uint32_t commandSaveProfileState(Value*, int) {
    // kConditionalSave may be dropped unless the game is at rest; save_new_profile uses
    // kUnconditionalSave instead.
    served->saveRequest = kConditionalSave;
    return 0;
}

uint32_t commandSaveNewProfile(Value*, int) {
    served->saveRequest = kUnconditionalSave;
    return 0;
}

// get_profile_info out index key: out is none unless the profile holds "?" + key.
uint32_t commandGetProfileInfo(Value* args, int) {
    // out starts as none, so a rejected slot, missing file or absent key leaves it none.
    args[0] = Value();
    int slot = args[1].isNumber() ? static_cast<int>(roundToInteger(args[1].number)) : 0;
    Symbol* key = args[2].isString() ? args[2].symbol() : nullptr;
    // With full false and a key, nothing is applied and only the value is copied to out;
    // LoadResult and the "load" signal still follow.
    served->loadProfileAndSignal(slot, false, key, &args[0]);
    return 1;
}

uint32_t commandLoadProfileInfo(Value*, int) {
    // Clearing first means that after a good load only values from the file remain, and a failed
    // load leaves every "?" variable none.
    served->clearProfileInfo();
    served->loadProfileAndSignal(served->currentSlot(), false, nullptr, nullptr);
    return 0;
}

uint32_t commandSaveProfileInfo(Value*, int) {
    served->saveProfileInfo(served->currentSlot());
    return 0;
}

uint32_t commandResetProfiles(Value*, int) {
    served->deleteAllProfileFiles();
    return 0;
}

uint32_t commandSaveProfiles(Value*, int) {
    served->saveList();
    return 0;
}

} // namespace

void registerProfileCommands(MProfiles* profiles, MNavigation* slots) {
    served = profiles;
    navigation = slots;
    // The statics are set before this check, so a null profiles also resets both of them.
    if (!profiles)
        return;
    registerCommand("reset_profile", commandResetProfile, 0, 0);
    registerCommand("delete_profile", commandDeleteProfile, 1, 0);
    registerCommand("load_profile_state", commandLoadProfileState, 0, 0);
    registerCommand("save_profile_state", commandSaveProfileState, 0, 0);
    registerCommand("save_new_profile", commandSaveNewProfile, 0, 0);
    registerCommand("get_profile_info", commandGetProfileInfo, 3, 0);
    registerCommand("load_profile_info", commandLoadProfileInfo, 0, 0);
    registerCommand("save_profile_info", commandSaveProfileInfo, 0, 0);
    registerCommand("reset_profiles", commandResetProfiles, 0, 0);
    registerCommand("save_profiles", commandSaveProfiles, 0, 0);
}

} // namespace glint
