// The after statements of a scene's scripts, numbered for saved games.
#include "script/commands/commands.h"
#include "interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// The statements of a list and of the blocks inside it, in the order the
// scripts list them, each after statement with the root whose frame holds
// its locals (a declaration's block starts a numbering of its own).
void collectAfterStatements(NodeRef list, Block* root, std::vector<AfterStatement>& found) {
    ScriptSystem& s = script();
    for (NodeRef ref = list; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        if (Block* block = statement.block()) {
            if (statement.command() == KwAfter)
                found.push_back({block, root, ref, static_cast<int32_t>(found.size())});
            collectAfterStatements(block->first, block->hasLocals ? block : root, found);
        }
        ref = statement.info().next;
    }
}

} // namespace

std::vector<AfterStatement> afterStatements(const Scope& scope) {
    std::vector<AfterStatement> found;
    collectAfterStatements(scope.topLevel, nullptr, found);
    return found;
}

AfterStatement findAfterStatement(const Scope& scope, const Block* block) {
    if (block)
        for (const AfterStatement& statement : afterStatements(scope))
            if (statement.block == block)
                return statement;
    return {};
}

} // namespace glint
