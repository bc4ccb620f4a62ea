#include "script/script_error.h"

#include <cstdarg>
#include <cstdio>

#include "engine/system/log.h"
#include "script/script_system.h"

namespace glint {

namespace {
Scope* errorScope = nullptr;
SourcePlace givenPlace;
char lastError[512];

// The given place, else the statement that runs, else the line being
// compiled.
SourcePlace errorPlace() {
    if (givenPlace.known() || !detail::runningSystem) return givenPlace;
    ScriptSystem& s = script();
    if (s.ctx.origin) {
        SourcePlace place = s.store.placeOf(s.ctx.origin);
        if (place.known()) return place;
    }
    return s.compile.place;
}
} // namespace

Scope* scriptErrorScope() { return errorScope; }
void setScriptErrorScope(Scope* scope) { errorScope = scope; }
const char* lastScriptError() { return lastError; }

SourcePlace compilePlace() { return detail::runningSystem ? script().compile.place : SourcePlace{}; }

ScriptErrorPlace::ScriptErrorPlace(const SourcePlace& place) : saved_(givenPlace) { givenPlace = place; }
ScriptErrorPlace::~ScriptErrorPlace() { givenPlace = saved_; }

std::string placeText(const SourcePlace& place) {
    if (!place.known() || !detail::runningSystem) return "";
    const ScriptSource* source = script().sources.at(place.source - 1);
    if (!source || source->path.empty()) return "";
    return source->path + ":" + std::to_string(place.line);
}

void scriptError(const char* format, ...) {
    const Scope* scope = givenPlace.known() && givenPlace.scope ? givenPlace.scope : errorScope;
    if (scope && scope->scene())
        std::snprintf(lastError, sizeof lastError, "ERROR in script %s", scope->sceneName());
    else
        std::snprintf(lastError, sizeof lastError, "ERROR");
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string where = placeText(errorPlace());
    if (where.empty())
        debugTrace("%s: %s", lastError, message);
    else
        debugTrace("%s: %s: %s", where.c_str(), lastError, message);
}

} // namespace glint
