// Script errors: reported, never fatal. The game goes on after each one.
#pragma once

#include <string>

#include "script/values/value.h"

namespace glint {

// Formats "ERROR in script %s" with the name of the scene whose script is
// current ("ERROR" without one) into the last-error buffer and traces
// "%s: %s" with that text and the message. When the error has a place in a
// script file (the statement that runs, the line being compiled, or a place
// a ScriptErrorPlace gives), the line begins with "PATH:LINE: ".
void scriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What an observer of script errors receives: the "ERROR in script %s"
// text, the message, and the script file and line of an error found while
// compiling or linking (the file is empty for errors of running scripts and
// texts that came from no file).
using ScriptErrorObserver = void (*)(const char* heading, const char* message, const std::string& file, int line,
                                     void* user);
// One observer at a time; null removes it.
void setScriptErrorObserver(ScriptErrorObserver observer, void* user);

// How many errors were reported so far in the process.
unsigned scriptErrorCount();

// The last "ERROR in script %s" text; empty before the first error.
const char* lastScriptError();

// The scope whose scene errors are reported against; the compiler and the
// interpreter keep it current.
Scope* scriptErrorScope();
void setScriptErrorScope(Scope* scope);

// The line being compiled while a script compiles; unknown otherwise.
// Variables that scripts make keep it as the place they were named first.
SourcePlace compilePlace();

// While it lives, errors are reported at this place and against its scene:
// what linking finds wrong is told where a script named it.
class ScriptErrorPlace {
public:
    explicit ScriptErrorPlace(const SourcePlace& place);
    ~ScriptErrorPlace();
    ScriptErrorPlace(const ScriptErrorPlace&) = delete;
    ScriptErrorPlace& operator=(const ScriptErrorPlace&) = delete;

private:
    SourcePlace saved_;
};

// "PATH:LINE" of a place in a script file; "" when the place is unknown or
// its source was not read from a file.
std::string placeText(const SourcePlace& place);

} // namespace glint
