// Script errors: reported, never fatal. The game goes on after each one.
#pragma once

namespace glint {

class Scope;

// Where the compiler reads: the script's game path and the line (from 1).
struct ScriptPlace {
    const char* file = nullptr;
    int line = 0;
};

// Formats "ERROR in script %s" with the name of the scene whose script is
// current ("ERROR" without one) into the last-error buffer and traces
// "%s: %s" with that text and the message.
void scriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What an observer of script errors receives: the "ERROR in script %s"
// text, the message, and the place while a script is being compiled
// (file null otherwise).
using ScriptErrorObserver = void (*)(const char* heading, const char* message, const ScriptPlace& place, void* user);
// One observer at a time; null removes it.
void setScriptErrorObserver(ScriptErrorObserver observer, void* user);

// The compiler's current place, or null outside compiling; the compiler
// keeps the object up to date while it reads.
void setScriptPlace(const ScriptPlace* place);
const ScriptPlace* scriptPlace();

// How many errors were reported so far in the process.
unsigned scriptErrorCount();

// The last "ERROR in script %s" text; empty before the first error.
const char* lastScriptError();

// The scope whose scene errors are reported against; the compiler and the
// interpreter keep it current.
Scope* scriptErrorScope();
void setScriptErrorScope(Scope* scope);

} // namespace glint
