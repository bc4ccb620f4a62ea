// The after statements of a scene's scripts, numbered for saved games.
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Walks the statements of a list and of the blocks inside it in the order
// the scripts list them, with the root whose frame holds each one's locals
// (a declaration's block starts a numbering of its own); stops once f
// returns true.
template <typename F> bool walkAfterStatements(NodeRef list, Block* root, int32_t& number, F&& f) {
    ScriptSystem& s = script();
    for (NodeRef ref = list; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        Block* block = statement.block();
        if (block && statement.command() == KwAfter) {
            if (f(AfterStatement{block, root, ref, number})) return true;
            ++number;
        }
        if (block && walkAfterStatements(block->first, block->hasLocals ? block : root, number, f)) return true;
        ref = statement.info().next;
    }
    return false;
}

template <typename F> AfterStatement findAfter(const Scope& scope, F&& matches) {
    AfterStatement found;
    int32_t number = 0;
    walkAfterStatements(scope.topLevel, nullptr, number, [&](const AfterStatement& candidate) {
        if (!matches(candidate)) return false;
        found = candidate;
        return true;
    });
    return found;
}

} // namespace

AfterStatement findAfterStatement(const Scope& scope, const Block* block) {
    if (!block) return {};
    return findAfter(scope, [block](const AfterStatement& candidate) { return candidate.block == block; });
}

AfterStatement afterStatement(const Scope& scope, int32_t number) {
    if (number < 0) return {};
    return findAfter(scope, [number](const AfterStatement& candidate) { return candidate.number == number; });
}

} // namespace glint
