// Registration of the built-in commands and the keyword table.
#include "commands.h"

#include "engine/system/log.h"
#include "engine/system/numbers.h"
#include "script/script_system.h"

namespace glint {

// Declarations of every callback named by the command list.
#define GLINT_KEYWORD(index, name, minimum, flags, callback) uint32_t callback(Value*, int);
// Each entry of builtin_commands.def expands here into a declaration of its callback, so the
// callbacks defined in the other command files can be named below; the same file is included again
// in registerBuiltinCommands with macros that register instead.
#define GLINT_COMMAND(name, minimum, callback) uint32_t callback(Value*, int);
#include "builtin_commands.def"
#undef GLINT_KEYWORD
#undef GLINT_COMMAND

const KeywordTable& keywords() { return script().keywords; }

// The lookup creates the global function cell when the name has none, so registering twice reuses
// and overwrites one record; a name already holding a non-function value yields null and nothing
// is set.
ScriptFunction* registerCommand(const char* name, CommandCallback callback, int minimumArguments, int flags) {
    if (!callback) {
        debugTrace("Command %s has no implementation function!", name);
        return nullptr;
    }
    Value* cell = findVariable(script().global(), KindFunction, intern(name), nullptr, true);
    if (!cell || !cell->is(ValueType::Function)) return nullptr;
    ScriptFunction* function = cell->as<ScriptFunction>();
    // Flags 11 give a declaration that owns a block, 10 a declaration without one, 1 a command
    // with a block and 0 a plain command.
    function->declarationLevel = (flags / 10) % 10 ? 1 : 0;
    function->hasBlock = flags % 10 ? 1 : 0;
    function->impl = FunctionImpl::BuiltIn;
    function->minimumArguments = static_cast<uint8_t>(minimumArguments);
    function->callback = callback;
    return function;
}

ScriptFunction* registerKeyword(int index, const char* name, CommandCallback callback, int minimumArguments,
                                int flags) {
    ScriptFunction* function = registerCommand(name, callback, minimumArguments, flags);
    // Index 0 is KwNone and indices past the table are not stored: such an entry still becomes a
    // global command, but it gets no keyword slot.
    if (!function || index <= 0 || index >= kKeywordSlots) return function;
    KeywordTable& keywordTable = script().keywords;
    keywordTable.symbol[index] = function->name;
    keywordTable.callback[index] = callback;
    keywordTable.minimum[index] = static_cast<uint8_t>(minimumArguments);
    keywordTable.function[index] = function;
    return function;
}

// A linear scan of all 256 slots; slot 0 is never filled by registerKeyword, and a null symbol
// returns 0 before the scan.
int keywordIndex(Symbol* symbol) {
    if (!symbol) return 0;
    const KeywordTable& keywordTable = keywords();
    for (int i = 0; i < kKeywordSlots; ++i)
        if (keywordTable.symbol[i] == symbol) return i;
    return 0;
}

void registerBuiltinCommands() {
    // sin and cos read the tables: they are ready before any script runs.
    initMathTables();
#define GLINT_KEYWORD(index, name, minimum, flags, callback) registerKeyword(index, name, callback, minimum, flags);
// Plain commands pass flags 0: neither a declaration nor a block owner, and the keyword table is
// left untouched.
#define GLINT_COMMAND(name, minimum, callback) registerCommand(name, callback, minimum, 0);
#include "builtin_commands.def"
#undef GLINT_KEYWORD
#undef GLINT_COMMAND
}

} // namespace glint
