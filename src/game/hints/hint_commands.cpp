/*
 * Exposes one hint engine to scripts through a file-level pointer. registerHintCommands stores the
 * engine, sets the script system's hint visitor, and registers the three hint commands only when
 * the engine is non-null. The request commands answer with an empty value while no engine is
 * stored, and the visitor forwards each task of the hints pass to the engine.
 */
#include "hint_commands.h"

#include "hints.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "script/commands/commands.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Set only by registerHintCommands; read by every command and by the visitor.
MHints* served = nullptr;

// A null task becomes a default Value, which is what scripts receive when there is nothing to
// hint.
Value taskValue(ScriptTask* task) { return task ? Value::fromPointer(ValueType::Task, task) : Value(); }

// get_hint_offset element outx outy: where on the element a hint points,
// from its centre, turned with the element (its hotspot's when it has one).
uint32_t commandGetHintOffset(Value* args, int) {
    const MElement* element = nullptr;
    if (args[0].is(ValueType::Element) && args[0].pointer)
        element = dynamic_cast<const MElement*>(args[0].as<ScriptElement>());
    if (element && element->hotspot)
        element = element->hotspot;
    float x = 0, y = 0;
    if (element && element->visual) {
        // Hint offsets are stored in sixteenths, so hintOffsetX 32 gives 2.
        const float dx = element->visual->hintOffsetX / 16.0f, dy = element->visual->hintOffsetY / 16.0f;
        const SinCos turn = tableSinCos(element->absAngle);
        // The same turn as the hotspot outline, so the offset rotates with the element; at angle 0
        // it stays (dx, dy).
        x = dx * turn.cos + dy * turn.sin;
        y = dy * turn.cos - dx * turn.sin;
    }
    args[1] = Value::fromNumber(x);
    args[2] = Value::fromNumber(y);
    return 6;
}

uint32_t commandRequestHint(Value* args, int) {
    args[0] = taskValue(served ? served->request() : nullptr);
    return 1;
}

uint32_t commandRequestGlitterHint(Value* args, int) {
    args[0] = taskValue(served ? served->requestGlitter() : nullptr);
    return 1;
}

void visitForHints(ScriptTask* task) {
    if (served)
        served->visit(task);
}

} // namespace

void registerHintCommands(MHints* hints) {
    served = hints;
    script().hintVisitor = hints ? visitForHints : nullptr;
    // With null, only the pointer and the visitor are cleared and no command is registered.
    if (!hints)
        return;
    registerCommand("get_hint_offset", commandGetHintOffset, 3, 0);
    registerCommand("engine_request_hint", commandRequestHint, 1, 0);
    registerCommand("engine_request_hint_glitter", commandRequestGlitterHint, 1, 0);
}

} // namespace glint
