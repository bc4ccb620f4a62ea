/*
 * Sets up the profile slots: the constructor fixes Max_profiles at kProfileSlots, bind declares
 * the members as global script variables and puts each names cell into the existing Profile_names
 * array, and the path helpers turn a slot into a file under the settings folder. A slot maps to a
 * file only when its name passes fileNameAllowed, so no name a player types can form a path
 * outside that folder or with another extension.
 */
#include "profiles.h"

#include <utility>

#include "script/values/array_object.h"
#include "script/values/value.h"

namespace glint {

namespace {

// Only such names become file names: nothing a player types can reach
// another folder or another kind of file.
bool fileNameAllowed(const Value& name) {
    if (!name.isString())
        return false;
    const Symbol* text = name.symbol();
    for (int32_t i = 0; i < text->length; ++i) {
        char c = text->text[i];
        // Any other character, such as '.', '/' or a space, rejects the whole name.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

MProfiles::MProfiles(ProfileSettings settings, Scope& global, std::function<SaveWorld()> world)
    : settings_(std::move(settings)), global_(global), world_(std::move(world)) {
    maxProfiles = Value::fromNumber(kProfileSlots);
}

void MProfiles::bind() {
    declareVariable(global_, KindPlain, sym::Max_profiles(), &maxProfiles);
    declareVariable(global_, KindPlain, sym::Profile_index(), &index);
    declareVariable(global_, KindPlain, sym::Profile_version(), &version);
    declareVariable(global_, KindPlain, sym::LoadProfilesResult(), &loadProfilesResult);
    declareVariable(global_, KindPlain, sym::LoadResult(), &loadResult);
    declareVariable(global_, KindPlain, intern("LoadMissingNames"), &loadMissingNames);
    declareVariable(global_, KindPlain, sym::SaveResult(), &saveResult);
    // When the array is absent or not an array, the names stay unbound while the other variables
    // are still declared.
    Value* list = findVariable(global_, KindPlain, sym::Profile_names_array(), nullptr, true);
    if (list && list->is(ValueType::Array))
        for (int slot = 1; slot <= kProfileSlots; ++slot)
            list->as<ArrayObject>()->put(slot, &names[slot - 1]);
}

bool MProfiles::profilePath(int slot, std::string& path) const {
    if (slot < 1 || slot > kProfileSlots || !fileNameAllowed(names[slot - 1]))
        return false;
    // For example folder "save", name "Ann" and saveExt "profile" give "save/Ann.profile".
    path = settings_.folder + "/" + names[slot - 1].symbol()->text + "." + settings_.saveExt;
    return true;
}

std::string MProfiles::listPath() const { return settings_.folder + "/profiles." + settings_.listExt; }

int MProfiles::currentSlot() const {
    return index.isNumber() ? static_cast<int>(roundToInteger(index.number)) : 0;
}

// The list names no slot outside 1 to 5.
int MProfiles::listedSlot() const {
    int slot = currentSlot();
    // saveList writes this, so the list never records a current slot outside 1 to kProfileSlots.
    return slot >= 1 && slot <= kProfileSlots ? slot : 0;
}

} // namespace glint
