/*
 * Turns the "pointer_" elements of the scene "pointers" into records that pair each look with its
 * element and an optional system cursor, and decides each frame how a look is shown.
 * loadPointerCursors also binds the scene's "Prev_pointer" and "Current_pointer" cells for the
 * engine to write. Lookups are a linear search by interned symbol. showPointerLook and
 * hidePointerLook change the drawn-cursor mode only when it differs, so each hide or show of the
 * system cursor happens once per switch.
 */
#include "pointer_cursors.h"

#include "app/options/options.h"
#include "engine/resources/resource.h"
#include "engine/window/cursor_mode.h"
#include "scene/elements/element.h"
#include "scene/loading/scene_loader.h"
#include "scene/scene_registry.h"
#include "script/symbols/symbol.h"
#include "script/values/value.h"

#include <cstring>
#include <string>

namespace glint {

namespace {

constexpr char kLookPrefix[] = "pointer_";
// sizeof counts the terminating zero, so the length is 8, the characters of "pointer_".
constexpr size_t kLookPrefixLength = sizeof kLookPrefix - 1;

void bindPointerScene(PointerScene& bound, MScene& scene) {
    Scope& scope = scene.scriptClass();
    bound.scene = &scene;
    bound.prevPointer = findVariable(scope, KindPlain, sym::Prev_pointer(), nullptr, true);
    bound.currentPointer = findVariable(scope, KindPlain, sym::Current_pointer(), nullptr, true);
}

PointerCursor makeRecord(MElement& element) {
    PointerCursor record;
    // Callers pass only names that start with the prefix, so skipping it is in bounds:
    // "pointer_hand" gives the look "hand".
    record.look = intern(element.name->text + kLookPrefixLength);
    record.element = &element;
    // The cursor file keeps the full element name, for example "data/pointer_hand.cur".
    std::string path = std::string("data/") + element.name->text + ".cur";
    record.cursor.reset(loadSystemCursor(resolveDataPath(path.c_str())));
    return record;
}

// While the system cursor is used, the streaming configuration can take a
// shape's cursor away altogether.
bool shapeHidden(const PlatformSettings& platform, Symbol* look) {
    // Looks are compared as interned symbols, by pointer, not by text.
    for (const PointerShapeSetting& shape : platform.pointerShapes)
        if (shape.name == look && !shape.visible)
            return true;
    return false;
}

} // namespace

// A scene that is absent leaves the records empty, so every look falls back to the drawn element.
void loadPointerCursors(PointerCursors& cursors, MSceneRegistry& scenes, const SceneLoadContext& context) {
    MScene* scene = scenes.find(sym::pointers());
    if (!scene)
        return;
    scene->load(context);
    scene->prepare(context);
    scene->acquireResources(context);
    bindPointerScene(cursors.scene, *scene);
    for (MElement* element : scene->elements)
        if (element->name && std::strncmp(element->name->text, kLookPrefix, kLookPrefixLength) == 0)
            cursors.records.push_back(makeRecord(*element));
}

const PointerCursor* findPointerCursor(const PointerCursors& cursors, Symbol* look) {
    for (const PointerCursor& record : cursors.records)
        if (record.look == look)
            return &record;
    return nullptr;
}

PointerLookDisplay showPointerLook(const PointerCursors& cursors, Symbol* look, const OptionCells& cells,
                                   const PlatformSettings& platform) {
    bool systemCursor = systemCursorUsed(cells, platform);
    const PointerCursor* record = findPointerCursor(cursors, look);
    // A null look is never treated as hidden.
    bool hidden = look && shapeHidden(platform, look);
    if (systemCursor && record && record->cursor && !hidden) {
        if (drawnCursorMode()) {
            setDrawnCursorMode(false);
            showSystemCursor();
        }
        setSystemCursor(*record->cursor);
        return PointerLookDisplay::SystemCursor;
    }
    if (!drawnCursorMode()) {
        setDrawnCursorMode(true);
        hideSystemCursor();
    }
    // Nothing is returned only when the system cursor is in use and the shape is hidden. A look
    // without a record or cursor still reports DrawnElement, so the caller must check for an
    // element before drawing.
    return systemCursor && hidden ? PointerLookDisplay::Nothing : PointerLookDisplay::DrawnElement;
}

PointerLookDisplay hidePointerLook() {
    if (!drawnCursorMode()) {
        setDrawnCursorMode(true);
        hideSystemCursor();
    }
    return PointerLookDisplay::Nothing;
}

} // namespace glint
