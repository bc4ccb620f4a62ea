// The declaration pass over compiled top-level lists, task instances and
// linking.
#pragma once

#include "script/script_system.h"

#include <string>
#include <vector>

namespace glint {

// Binds the declarations of a compiled list (recursing into task and class
// bodies) to the objects they define.
void declare(NodeRef list, Scope& scope);
// Sets a script body; reports a different second body and keeps the first.
void defineFunction(ScriptFunction* function, NodeRef node);
// The instance of a task for one element (null when refused).
ScriptTask* createTaskInstance(ScriptTask* task, ScriptElement* element, bool runtime);
// The task a task or action statement declares (null when none).
ScriptTask* declaredTask(Statement statement, Scope& scope);
// The checks of linking and the init pass, with the scene's scope current.
void linkScene(Scope& scope);

// What linking says of a function, task, signal or class of the scope that
// a script names and nothing defines ("Task not defined: hall:open_box");
// "" for the signals the engine raises whether a script handles them or
// not, and for other kinds.
std::string undefinedObjectText(int kind, const Scope& scope, const Symbol* name);
// What glint check says of an element, group or sound that scripts of the
// scenes name and they lack, or of an item or scene the game lacks
// ("element $lamp is not in scene hall"); "" for other kinds.
std::string unresolvedNameText(int kind, const Symbol* name, const std::vector<std::string>& scenes);

} // namespace glint
