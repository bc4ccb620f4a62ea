/*
 * Reports script errors through state held only in this file: the error count, the last heading,
 * one observer with its user pointer, the error scope and a given place. ScriptErrorPlace swaps
 * the given place in and restores the earlier one, so nested places unwind in reverse order.
 * scriptError counts the error, builds the heading, formats the message, traces it with the place
 * found by errorPlace and then tells the observer.
 */
#include "script_error.h"

#include <cstdarg>
#include <cstdio>

#include "engine/system/log.h"
#include "script_system.h"

namespace glint {

namespace {
Scope* errorScope = nullptr;
SourcePlace givenPlace;
char lastError[512];
ScriptErrorObserver observer = nullptr;
void* observerUser = nullptr;
unsigned errorCount = 0;

// The given place, else the statement that runs, else the line being
// compiled.
SourcePlace errorPlace() {
    // With no running system there is no statement or compile line to look at, so the given place
    // is returned even when it is unknown.
    if (givenPlace.known() || !detail::runningSystem) return givenPlace;
    ScriptSystem& s = script();
    if (s.ctx.origin) {
        // The place of the statement whose command runs now; it is used only when known.
        SourcePlace place = s.store.placeOf(s.ctx.origin);
        if (place.known()) return place;
    }
    return s.compile.place;
}

// The file of a place, empty when it is unknown or came from no file.
const std::string& placeFile(const SourcePlace& place) {
    // Static, so the reference returned stays valid after the call.
    static const std::string none;
    if (!place.known() || !detail::runningSystem) return none;
    // Source numbers start at 1, so the index into the list is one less.
    const ScriptSource* source = script().sources.at(place.source - 1);
    return source ? source->path : none;
}

void tellObserver(const char* message) {
    if (!observer) return;
    // Only what compiling or linking finds is tied to a file's text.
    const SourcePlace place = givenPlace.known() ? givenPlace : compilePlace();
    // lastError already holds the heading that scriptError built just before.
    observer(lastError, message, placeFile(place), place.line, observerUser);
}
} // namespace

unsigned scriptErrorCount() { return errorCount; }

void setScriptErrorObserver(ScriptErrorObserver newObserver, void* user) {
    observer = newObserver;
    observerUser = user;
}

Scope* scriptErrorScope() { return errorScope; }
void setScriptErrorScope(Scope* scope) { errorScope = scope; }
const char* lastScriptError() { return lastError; }

SourcePlace compilePlace() { return detail::runningSystem ? script().compile.place : SourcePlace{}; }

// The earlier place is saved first and restored by the destructor.
ScriptErrorPlace::ScriptErrorPlace(const SourcePlace& place) : saved_(givenPlace) { givenPlace = place; }
ScriptErrorPlace::~ScriptErrorPlace() { givenPlace = saved_; }

std::string placeText(const SourcePlace& place) {
    const std::string& file = placeFile(place);
    return file.empty() ? file : file + ":" + std::to_string(place.line);
}

void scriptError(const char* format, ...) {
    ++errorCount;
    // A given place that names its own scope overrides the error scope.
    const Scope* scope = givenPlace.known() && givenPlace.scope ? givenPlace.scope : errorScope;
    // Without a scope, or with a scope that has no scene, the heading is the plain "ERROR".
    if (scope && scope->scene())
        std::snprintf(lastError, sizeof lastError, "ERROR in script %s", scope->sceneName());
    else
        std::snprintf(lastError, sizeof lastError, "ERROR");
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to fit the 1024-byte buffer.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string where = placeText(errorPlace());
    // With no file place, the trace carries no location prefix.
    if (where.empty())
        debugTrace("%s: %s", lastError, message);
    else
        debugTrace("%s: %s: %s", where.c_str(), lastError, message);
    tellObserver(message);
}

} // namespace glint
