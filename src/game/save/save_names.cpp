/*
 * Maps saved names through the renames and records what this version lacks. follow returns the
 * saved name unchanged when there are no renames. lacks and lacksGroup build the thing's text and
 * pass it to report, which logs it and keeps it.
 */
#include "save_names.h"

#include "engine/system/log.h"
#include "script/symbols/symbol.h"

namespace glint {

Symbol* SaveNames::follow(RenameKind kind, Symbol* savedScene, Symbol* saved) const {
    if (!renames_ || renames_->empty())
        return saved;
    return renames_->follow(kind, {savedScene, saved}, savedRevision).name;
}

void SaveNames::lacks(RenameKind kind, Symbol* savedScene, Symbol* saved) {
    if (saved)
        report(renamedThing(kind, {savedScene, saved}));
}

void SaveNames::lacksGroup(Symbol* savedScene, Symbol* saved) {
    if (saved)
        report(std::string("group ") + (savedScene ? savedScene->text : "") + " ~" + saved->text);
}

void SaveNames::report(const std::string& thing) {
    // Nothing is kept unless the state is applied, and told_ drops a thing already reported.
    if (!applied || !told_.insert(thing).second)
        return;
    missing_.push_back(thing);
    logMessage("System: the saved game names %s, which this version does not have", thing.c_str());
}

} // namespace glint
