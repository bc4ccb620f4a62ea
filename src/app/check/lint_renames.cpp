// The renames a game declares for the saved games of its older revisions.
// A rename must lead to something this version has: a misspelt new name
// would send the player's progress nowhere, silently. A revision above the
// game's own would apply its renames to the saves this version writes.
// (Lines that are no renames at all are the engine's own diagnostics.)
#include "lint.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "game/inventory/inventory.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/script_system.h"

#include <set>

namespace glint {

namespace {

bool hasElement(const MScene& scene, Symbol* name) {
    for (const MElement* element : scene.elements)
        if (element->name == name)
            return true;
    return false;
}

bool hasTask(MScene& scene, Symbol* name) {
    const Value* cell = findVariable(scene.scope, KindTask, name, nullptr, false);
    return cell && cell->is(ValueType::Task) && cell->pointer;
}

bool leadsSomewhere(MEngine& engine, const Rename& rename, ScopedName now) {
    if (rename.kind == RenameKind::Item)
        return engine.inventory && engine.inventory->findItem(now.name);
    MScene* scene = engine.findScene(rename.kind == RenameKind::Scene ? now.name : now.scene);
    if (!scene)
        return false;
    switch (rename.kind) {
    case RenameKind::Element: return hasElement(*scene, now.name);
    case RenameKind::Task: return hasTask(*scene, now.name);
    default: return true;
    }
}

} // namespace

void lintRenames(LintContext& lint) {
    MEngine& engine = lint.engine;
    const int32_t revision = engine.app.settings.gameRevision;
    std::set<int32_t> told;
    for (const Rename& rename : engine.renames.renames()) {
        const ScopedName now = engine.renames.result(rename);
        if (!leadsSomewhere(engine, rename, now))
            lint.report.error(kRenamesPath, rename.line,
                              "the rename leads to " + renamedThing(rename.kind, now) +
                                  ", which this version of the game does not have");
        if (rename.revision > revision && told.insert(rename.revision).second)
            lint.report.warning(kRenamesPath, rename.line,
                                "revision " + std::to_string(rename.revision) + " is above the game's BuildGameRevision (" +
                                    std::to_string(revision) + "): its renames apply to the saves this version writes");
    }
}

} // namespace glint
