// Script sources through the compiler and the linker, and the lint's walk of
// what they compiled to for localization keys: the input up to its first
// zero byte is a scene's script, the rest its "common_all". Each input gets
// a fresh script system.
//
// Nothing a script says may run here: a running script may loop for ever
// (nested counting loops did, well past libFuzzer's time limit) or call the
// file, network and platform commands, which have targets or tests of their
// own. Linking runs "init" blocks and the bodies of tasks and actions, and
// a block after "def" runs while compiling: each of these words, in any
// case, gets a "_" for its first letter before compiling, so that only the
// compiler, the declaration pass and the linker run.
#include "app/check/lint_script_keys.h"
#include "engine/resources/resource.h"
#include "script/commands/commands.h"
#include "script/compiler/compiler.h"
#include "script/compiler/declarations.h"
#include "script/script_system.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

using namespace glint;

namespace {

// A word starts after anything that cannot be part of a name ("ifdef"
// keeps its "def").
bool startsWordAt(const std::string& text, size_t at, const char* word) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) return false;
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

void renameRunningWords(std::string& text) {
    static const char* const words[] = {"init", "task", "action", "def"};
    for (size_t at = 0; at < text.size(); ++at)
        for (const char* word : words)
            if (startsWordAt(text, at, word)) text[at] = '_';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    renameRunningWords(input);
    static const bool ready = [] {
        resourceInit(); // includes are looked for through the resource layer
        return true;
    }();
    (void)ready;
    size_t zero = input.find('\0');
    std::string scene = input.substr(0, zero);
    std::string common = zero == std::string::npos ? "" : input.substr(zero + 1);

    ScriptSystem system;
    ScriptScene room(intern("room"));
    registerBuiltinCommands();
    system.addScene(&room);
    system.sources.add(intern("common_all"), common.data(), common.size());
    system.sources.add(intern("common_all_post"), "", 0);
    system.sources.add(room.name, scene.data(), scene.size());
    compileScene(room.scope);
    linkScene(system.global());
    linkScene(room.scope);
    size_t lines = 0;
    for (const ScriptKeyUse& use : scriptKeyUses()) lines += static_cast<size_t>(use.line);
    return lines == static_cast<size_t>(-1) ? 1 : 0;
}
