/*
 * Binds the script keywords goto, open and close to callbacks that forward to one MNavigation held
 * in a file-level pointer. registerNavigationCommands sets that pointer and registers the keywords
 * only when it is not null; with null, keywords registered earlier stay bound but their callbacks
 * do nothing.
 */
#include "navigation_commands.h"

#include "navigation.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/commands/commands.h"
#include "script/interpreter/interpreter.h"

namespace glint {

namespace {

// Shared by all three callbacks; while it is null each of them just returns 0.
MNavigation* served = nullptr;

// Only a scene value with a non-null pointer converts; any other value, or a scene object that is
// not an MScene, gives null.
MScene* sceneOf(const Value& value) {
    if (!value.is(ValueType::Scene) || !value.pointer)
        return nullptr;
    return dynamic_cast<MScene*>(value.as<ScriptScene>());
}

// goto scene [colour], or goto element [colour] for an element whose
// "goto_scene" holds the scene: the element is where the camera zooms.
uint32_t commandGoto(Value* args, int) {
    MScene* target = sceneOf(args[0]);
    MElement* source = nullptr;
    // The element path is tried only when the argument is not a scene; a missing or non-scene
    // goto_scene member leaves target null, so nothing happens.
    if (!target && args[0].is(ValueType::Element) && args[0].pointer) {
        source = dynamic_cast<MElement*>(args[0].as<ScriptElement>());
        const Value* member = source ? source->members.get(sym::goto_scene()) : nullptr;
        target = member ? sceneOf(*member) : nullptr;
    }
    if (served && target)
        served->gotoScene(target, source, args[1].isNumber() ? static_cast<float>(args[1].number) : 0);
    return 0;
}

uint32_t commandOpen(Value* args, int) {
    // openScene ignores null itself, so a non-scene argument is harmless here.
    if (served)
        served->openScene(sceneOf(args[0]));
    return 0;
}

uint32_t commandClose(Value* args, int) {
    if (served)
        served->closeTop(args[0].isNumber() ? static_cast<float>(args[0].number) : 0);
    return 0;
}

} // namespace

void registerNavigationCommands(MNavigation* navigation) {
    served = navigation;
    if (!navigation)
        return;
    registerKeyword(KwGoto, "goto", commandGoto, 2, 0);
    registerKeyword(KwOpen, "open", commandOpen, 1, 0);
    registerKeyword(KwClose, "close", commandClose, 1, 0);
}

} // namespace glint
