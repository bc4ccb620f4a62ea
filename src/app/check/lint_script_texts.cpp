#include "lint_script_texts.h"

#include "script/commands/commands.h"
#include "script/script_system.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace glint {

namespace {

// What a local holds, as far as the statements before it show: one of the
// function's parameters, a key written as a string, the text
// get_local_text gave for a key (or for the key a parameter holds), or an
// element.
struct Source {
    enum Kind : uint8_t { Parameter, Key, Localized, Element };
    Kind kind = Parameter;
    int parameter = -1;
    Symbol* key = nullptr;
    ScriptElement* element = nullptr;
    std::vector<Symbol*> fill;
    // The web build's library has no three-way comparison of vectors.
    bool operator<(const Source& other) const {
        return std::tie(kind, parameter, key, element, fill) <
               std::tie(other.kind, other.parameter, other.key, other.element, other.fill);
    }
};

// A text put into an element. In a function's summary the element or the
// key may still be a parameter, which each call fills in.
struct Put {
    ScriptElement* element = nullptr;
    int elementParameter = -1;
    Symbol* key = nullptr;
    int keyParameter = -1;
    bool filled = false;
    std::vector<Symbol*> fill;
    bool operator<(const Put& other) const {
        return std::tie(element, elementParameter, key, keyParameter, filled, fill) <
               std::tie(other.element, other.elementParameter, other.key, other.keyParameter, other.filled, other.fill);
    }
    bool known() const { return element && key; }
};

using Locals = std::map<uint64_t, std::set<Source>>;

// Either a constant or a parameter of the function being read.
template <typename T> struct Either {
    T* constant = nullptr;
    int parameter = -1;
};

std::set<Source> sourcesOf(const Value& argument, const Locals& locals) {
    if (argument.isString())
        return {Source{Source::Key, -1, argument.symbol()}};
    if (argument.is(ValueType::Reference)) {
        const Value& cell = *argument.as<Value>();
        if (cell.is(ValueType::Element) && cell.pointer)
            return {Source{Source::Element, -1, nullptr, cell.as<ScriptElement>()}};
        return {};
    }
    if (argument.is(ValueType::Local)) {
        auto found = locals.find(argument.bits);
        return found == locals.end() ? std::set<Source>{} : found->second;
    }
    return {};
}

std::vector<Either<ScriptElement>> elementsOf(const std::set<Source>& sources) {
    std::vector<Either<ScriptElement>> elements;
    for (const Source& source : sources) {
        if (source.kind == Source::Element)
            elements.push_back({source.element});
        else if (source.kind == Source::Parameter)
            elements.push_back({nullptr, source.parameter});
    }
    return elements;
}

std::vector<Either<Symbol>> keysOf(const std::set<Source>& sources) {
    std::vector<Either<Symbol>> keys;
    for (const Source& source : sources) {
        if (source.kind == Source::Key)
            keys.push_back({source.key});
        else if (source.kind == Source::Parameter)
            keys.push_back({nullptr, source.parameter});
    }
    return keys;
}

uint32_t nodeKey(NodeRef ref) { return static_cast<uint32_t>(ref.chunk) << 16 | ref.offset; }

// The member a set statement writes: "text_key" or "text" of the element
// its base names; null for any other.
Symbol* textMember(Statement statement) {
    if (statement.command() != KwSet || statement.cells() < 2 || !statement.arg(0)->is(ValueType::Member))
        return nullptr;
    const Value& member = statement.arg(0)->as<Value>()[2];
    if (!member.isString())
        return nullptr;
    Symbol* name = member.symbol();
    return name == sym::text_key() || name == sym::text() ? name : nullptr;
}

// Follows the values of locals through the statements of every root block
// (a function, a handler, an init block) in their order, a branch's values
// joining those from before it; a function's texts that depend on its
// parameters become its summary, which its calls fill in.
class TextFlow {
public:
    TextFlow() {
        for (ScriptScene* scene : script().scenes)
            for (ScriptFunction* function : scene->scope.functions)
                if (function->impl == FunctionImpl::Script && !function->body.empty())
                    functions_[nodeKey(function->body)] = function;
    }

    // Until no summary grows: a call may come before the function it calls.
    std::vector<ScriptTextUse> run() {
        constexpr int kMaxPasses = 16; // a chain of calls that deep
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            grew_ = false;
            for (ScriptScene* scene : script().scenes) {
                Locals declarations; // the top level holds no locals
                list(scene->scope.topLevel, declarations, nullptr);
            }
            if (!grew_)
                break;
        }
        // The calls are filled in from sets ordered by address.
        std::sort(uses_.begin(), uses_.end(), [](const ScriptTextUse& a, const ScriptTextUse& b) {
            return std::tuple(a.file, a.line, a.element->name->view(), a.key->view()) <
                   std::tuple(b.file, b.line, b.element->name->view(), b.key->view());
        });
        return std::move(uses_);
    }

private:
    void root(NodeRef ref, Statement statement, const Block& block) {
        Locals locals;
        const ScriptFunction* function = nullptr;
        if (statement.command() == KwFun) {
            auto found = functions_.find(nodeKey(ref));
            function = found == functions_.end() ? nullptr : found->second;
            for (int i = 1; i < statement.written(); ++i)
                if (statement.arg(i)->is(ValueType::Local))
                    locals[statement.arg(i)->bits] = {Source{Source::Parameter, i - 1}};
        }
        list(block.first, locals, function);
    }

    void list(NodeRef first, Locals& locals, const ScriptFunction* function) {
        ScriptSystem& s = script();
        // An else starts from what held before its if, and after both
        // what either left holds.
        Locals beforeIf, afterIf;
        for (NodeRef ref = first; !ref.empty();) {
            Statement statement = s.store.statement(ref);
            Block* block = statement.block();
            if (block && block->hasLocals) {
                root(ref, statement, *block);
            } else {
                this->statement(ref, statement, locals, function);
                if (block) {
                    const int command = statement.command();
                    if (command == KwIf)
                        beforeIf = locals;
                    Locals branch = command == KwElse ? beforeIf : locals;
                    list(block->first, branch, function);
                    if (command == KwElse)
                        locals = afterIf;
                    if (command == KwIf)
                        afterIf = branch;
                    for (auto& [slot, sources] : branch) locals[slot].insert(sources.begin(), sources.end());
                }
            }
            ref = statement.info().next;
        }
    }

    void statement(NodeRef ref, Statement statement, Locals& locals, const ScriptFunction* function) {
        const int command = statement.command();
        const Value* first = statement.cells() > 0 ? statement.arg(0) : nullptr;
        if (command == KwGetLocalText && first && first->is(ValueType::Local)) {
            locals[first->bits] = localized(statement, locals);
            return;
        }
        if (command == KwSet && first && first->is(ValueType::Local) && statement.cells() > 1) {
            locals[first->bits] = sourcesOf(*statement.arg(1), locals);
            return;
        }
        if (Symbol* member = textMember(statement)) {
            setText(ref, statement, member, locals, function);
            return;
        }
        if (const ScriptFunction* called = calledFunction(statement)) {
            call(ref, statement, *called, locals, function);
            return; // a script function gets copies of its arguments
        }
        if (command == KwIf || command == KwElse)
            return;
        // Whatever else names a local may write it.
        for (int i = 0; i < statement.cells(); ++i)
            if (statement.arg(i)->is(ValueType::Local) || statement.arg(i)->is(ValueType::LoopLocal))
                locals.erase(statement.arg(i)->bits);
    }

    static const ScriptFunction* calledFunction(Statement statement) {
        if (statement.command() != KwCall || statement.cells() < 1 || !statement.arg(0)->is(ValueType::Reference))
            return nullptr;
        const Value& cell = *statement.arg(0)->as<Value>();
        if (!cell.is(ValueType::Function) || !cell.pointer)
            return nullptr;
        const ScriptFunction* function = cell.as<ScriptFunction>();
        return function->impl == FunctionImpl::Script ? function : nullptr;
    }

    static std::set<Source> localized(Statement statement, const Locals& locals) {
        std::vector<Symbol*> fill;
        for (int i = 2; i < statement.written(); ++i)
            fill.push_back(statement.arg(i)->isString() ? statement.arg(i)->symbol() : nullptr);
        std::set<Source> texts;
        if (statement.cells() < 2)
            return texts;
        for (const Either<Symbol>& key : keysOf(sourcesOf(*statement.arg(1), locals)))
            texts.insert(Source{Source::Localized, key.parameter, key.constant, nullptr, fill});
        return texts;
    }

    void setText(NodeRef ref, Statement statement, Symbol* member, const Locals& locals,
                 const ScriptFunction* function) {
        const Value& base = statement.arg(0)->as<Value>()[1];
        const std::set<Source> values = sourcesOf(*statement.arg(1), locals);
        for (const Either<ScriptElement>& element : elementsOf(sourcesOf(base, locals))) {
            if (member == sym::text_key()) {
                for (const Either<Symbol>& key : keysOf(values))
                    add(ref, {element.constant, element.parameter, key.constant, key.parameter}, function);
                continue;
            }
            for (const Source& text : values)
                if (text.kind == Source::Localized)
                    add(ref, {element.constant, element.parameter, text.key, text.parameter, true, text.fill},
                        function);
        }
    }

    void call(NodeRef ref, Statement statement, const ScriptFunction& called, const Locals& locals,
              const ScriptFunction* function) {
        auto summary = summaries_.find(&called);
        if (summary == summaries_.end())
            return;
        auto argument = [&](int parameter) {
            return parameter + 1 < statement.written() ? sourcesOf(*statement.arg(parameter + 1), locals)
                                                       : std::set<Source>{};
        };
        const std::set<Put> puts = summary->second; // a recursive call may add to it
        for (const Put& put : puts) {
            std::vector<Either<ScriptElement>> elements{{put.element, put.elementParameter}};
            if (!put.element)
                elements = elementsOf(argument(put.elementParameter));
            std::vector<Either<Symbol>> keys{{put.key, put.keyParameter}};
            if (!put.key)
                keys = keysOf(argument(put.keyParameter));
            for (const Either<ScriptElement>& element : elements)
                for (const Either<Symbol>& key : keys)
                    add(ref,
                        {element.constant, element.parameter, key.constant, key.parameter, put.filled, put.fill},
                        function);
        }
    }

    void add(NodeRef ref, const Put& put, const ScriptFunction* function) {
        if (!put.known()) {
            if (function)
                grew_ |= summaries_[function].insert(put).second;
            return;
        }
        ScriptSystem& s = script();
        const SourcePlace place = s.store.placeOf(ref);
        const ScriptSource* file = s.sources.at(place.source - 1);
        if (!file || file->path.empty() || !put.key->text[0])
            return;
        if (seen_.insert({place.source, place.line, put}).second)
            uses_.push_back({file->path, place.line, put.element, put.key, put.filled, put.fill});
    }

    std::map<uint32_t, const ScriptFunction*> functions_; // by their fun statement
    std::map<const ScriptFunction*, std::set<Put>> summaries_;
    bool grew_ = false;
    std::set<std::tuple<int32_t, int32_t, Put>> seen_;
    std::vector<ScriptTextUse> uses_;
};

} // namespace

std::vector<ScriptTextUse> scriptTextUses() { return TextFlow().run(); }

} // namespace glint
