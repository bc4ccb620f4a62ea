/*
 * Gathers the localization keys that compiled scripts write as constants, with the file and line
 * of each. keyParameters first finds, by repeated passes, which parameters of script functions end
 * up in a key argument; keyArguments then treats a call to such a function like a key command at
 * those positions. scriptKeyUses walks each scene's statements and their nested blocks and keeps
 * the string constants found at key positions, one per source, line and key.
 */
#include "lint_script_keys.h"

#include "script/script_system.h"

#include <map>
#include <set>
#include <tuple>

namespace glint {

namespace {

using KeyParameters = std::map<const ScriptFunction*, std::set<uint64_t>>;

// Gives the called function only for a call statement whose first cell references a function cell
// with a non-null pointer; any other statement gives null.
const ScriptFunction* calledFunction(Statement statement) {
    if (statement.command() != KwCall || statement.cells() < 1)
        return nullptr;
    const Value& target = *statement.arg(0);
    if (!target.is(ValueType::Reference))
        return nullptr;
    const Value* cell = target.as<Value>();
    return cell->is(ValueType::Function) && cell->pointer ? cell->as<ScriptFunction>() : nullptr;
}

bool setsTextKey(Statement statement) {
    if (statement.command() != KwSet || statement.cells() < 2 || !statement.arg(0)->is(ValueType::Member))
        return false;
    // Cell 2 of the member value is what gets compared with the text_key and tooltip_key names.
    const Value& member = statement.arg(0)->as<Value>()[2];
    return member.isString() && (member.symbol() == sym::text_key() || member.symbol() == sym::tooltip_key());
}

// The arguments of a statement that are localization keys.
std::vector<int> keyArguments(Statement statement, const KeyParameters& parameters) {
    switch (statement.command()) {
    case KwGetLocalText:
    // Only argument 1 of these two commands is taken as the key.
    case KwHasLocalText: return {1};
    case KwSet: return setsTextKey(statement) ? std::vector<int>{1} : std::vector<int>{};
    default: break;
    }
    const ScriptFunction* called = calledFunction(statement);
    if (!called)
        return {};
    std::vector<int> keys;
    if (called->name == sym::show_alert()) {
        keys = {1, 2};
        // After title and message, every second argument from 3 on is a button label: with 7
        // written arguments the keys are 1, 2, 3 and 5.
        for (int label = 3; label < statement.written(); label += 2) keys.push_back(label);
        return keys;
    }
    auto found = parameters.find(called);
    if (found != parameters.end())
        for (uint64_t slot : found->second) keys.push_back(static_cast<int>(slot) + 1);
    return keys;
}

template <typename F> void forEachStatement(NodeRef list, F&& f) {
    ScriptSystem& s = script();
    for (NodeRef ref = list; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        f(ref, statement);
        if (Block* block = statement.block())
            forEachStatement(block->first, f);
        ref = statement.info().next;
    }
}

// The parameters of script functions that reach a key argument, also
// through further functions they call.
KeyParameters keyParameters() {
    ScriptSystem& s = script();
    KeyParameters parameters;
    // Passes repeat until none adds a parameter, because a function may be read before the
    // function it hands its parameter to has its own key parameters recorded.
    for (bool grew = true; grew;) {
        grew = false;
        for (ScriptScene* scene : s.scenes)
            for (const ScriptFunction* function : scene->scope.functions) {
                if (function->impl != FunctionImpl::Script || function->body.empty())
                    continue;
                Block* body = s.store.statement(function->body).block();
                if (!body)
                    continue;
                forEachStatement(body->first, [&](NodeRef, Statement statement) {
                    for (int i : keyArguments(statement, parameters))
                        if (i < statement.cells() && statement.arg(i)->is(ValueType::Local))
                            grew |= parameters[function].insert(statement.arg(i)->bits).second;
                });
            }
    }
    return parameters;
}

} // namespace

std::vector<ScriptKeyUse> scriptKeyUses() {
    ScriptSystem& s = script();
    const KeyParameters parameters = keyParameters();
    std::vector<ScriptKeyUse> uses;
    std::set<std::tuple<int32_t, int32_t, Symbol*>> seen; // shared scripts are compiled into every scene
    for (ScriptScene* scene : s.scenes)
        forEachStatement(scene->scope.topLevel, [&](NodeRef ref, Statement statement) {
            for (int i : keyArguments(statement, parameters)) {
                // An index past the statement's cells, or an argument that is not a string
                // constant, is skipped: keys held in variables are not known here.
                if (i >= statement.cells() || !statement.arg(i)->isString())
                    continue;
                Symbol* key = statement.arg(i)->symbol();
                const SourcePlace place = s.store.placeOf(ref);
                // The source number is 1-based, hence the minus one.
                const ScriptSource* file = s.sources.at(place.source - 1);
                // Empty keys and sources with no file path give nothing a finding could point at.
                if (!key->text[0] || !file || file->path.empty())
                    continue;
                // The same key on the same line of the same source is recorded once, however many
                // scenes compile it.
                if (!seen.insert({place.source, place.line, key}).second)
                    continue;
                uses.push_back({file->path, place.line, key});
            }
        });
    return uses;
}

} // namespace glint
