// The statement loop, statement compilation and the compile-time
// directives.
#include "compiler.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "script/values/array_object.h"
#include "script/commands/commands.h"
#include "declarations.h"
#include "script/interpreter/inline_commands.h"
#include "script/interpreter/interpreter.h"
#include "script/script_error.h"
#include "word_cursor.h"

namespace glint {

// Keeps appends constant-time: last is the header of the newest node, whose next is patched, and
// head is set only while the list is empty.
void ListTail::append(NodeRef ref, Value* header) {
    if (last) {
        StatementHeader h = headerOf(last);
        h.next = ref;
        setHeader(last, h);
        // An if learns here whether an else follows it.
        if (h.command == KwIf && headerOf(header).command == KwElse) {
            RunForm form = runFormOf(last);
            form.elseFollows = true;
            setRunForm(last, form);
        }
    } else {
        *head = ref;
    }
    last = header;
}

namespace {

// Output cuts each substituted argument to 2047 characters plus the terminator.
constexpr int kArgumentBufferSize = 2048;
// Stops a file that includes itself, directly or in a cycle, from recursing without end.
constexpr int kMaxIncludeDepth = 32;
// Compared by address, never by content: nextWord returns this pointer to mark a line end, which
// differs from null and from every word taken from the text.
const char kEndOfLine[] = "";

// One compilation of one source: cursors over the source text (cut and
// restored in place) and the argument buffers of the statement at hand.
// The compile state's place follows the line being read.
class ScriptReader {
public:
    ScriptReader(Scope& s, ScriptSource& source, const IncludeContext& context)
        : scope(s), include(context), source_(source), lines_(source.text.get()) {}

    // The next word of the current line, kEndOfLine when the line is done
    // (the call after that reads the next line), null at the end of the text.
    const char* nextWord() {
        // A new line is read only after the previous one ran out, and compile.place moves with it
        // so errors raised while compiling that line point at it.
        if (exhausted_) {
            char* line = lines_.nextLine();
            if (!line) return nullptr;
            words_.reset(line);
            exhausted_ = false;
            script().compile.place = place();
        }
        const char* word = words_.next();
        if (!word) {
            exhausted_ = true;
            return kEndOfLine;
        }
        return word;
    }
    // The next word at statement position, reading further lines.
    const char* nextStatementWord() {
        // Skips blank lines and line ends, so a statement may start on any later line; null still
        // passes through at the end of the text.
        for (;;) {
            const char* word = nextWord();
            if (word != kEndOfLine) return word;
        }
    }
    // Drops the rest of the current line, as ';' does; restore undoes the word cursor's cut in the
    // text.
    void skipLine() {
        words_.restore();
        exhausted_ = true;
    }
    // The line read last.
    SourcePlace place() const { return {source_.position + 1, lines_.lineNumber(), &scope}; }

    Scope& scope;
    IncludeContext include;
    // Reused by every statement this reader collects, so a statement's arguments must be compiled
    // before the next statement is read.
    char args[kMaxArguments][kArgumentBufferSize];

private:
    ScriptSource& source_;
    LineCursor lines_;
    WordCursor words_;
    bool exhausted_ = true;
};

// Tells the caller whether a list stopped at a closing brace or at the end of the text.
enum class ListEnd { Text, Brace };

// A block's list ends at its closing brace; opened is the place of the
// statement that opened it, where a missing brace is reported. The top
// level of a file has no opening place and ends with the text.
ListEnd compileList(ScriptReader& reader, ListTail& tail, int level, const SourcePlace* opened);
ListEnd skipList(ScriptReader& reader, const SourcePlace* opened);

// The error is placed at the statement that opened the block, not at the end of the file.
void reportUnclosed(const SourcePlace& opened) {
    ScriptErrorPlace at(opened);
    scriptError("Missing }: the block opened here is still open at the end of the file");
}

// --- Angle-bracket substitution -------------------------------------------

class Output {
public:
    // A bounded appender that always keeps a terminator; characters past size - 1 are dropped, so
    // a buffer of 4 holds 3.
    Output(char* buffer, size_t size) : buffer_(buffer), size_(size) { buffer_[0] = 0; }
    void put(char c) {
        if (length_ + 1 < size_) {
            buffer_[length_++] = c;
            buffer_[length_] = 0;
        }
    }
    void put(const char* s) {
        while (*s) put(*s++);
    }
    char* text() { return buffer_; }
    size_t length() const { return length_; }

private:
    char* buffer_;
    size_t size_;
    size_t length_ = 0;
};

void substituteInto(ScriptReader& reader, Output& out, const char* word);

// A null field, as baseName is when the element name has no underscore, looks like no match, so
// the text is then evaluated as an expression.
const char* includeField(ScriptReader& reader, const char* inner) {
    if (!std::strcmp(inner, "NAME")) return reader.include.name;
    if (!std::strcmp(inner, "BASE_NAME")) return reader.include.baseName;
    if (!std::strcmp(inner, "GROUP_NAME")) return reader.include.groupName;
    return nullptr;
}

// Tried in order: include fields, SCENE_NAME, then any other text expanded and evaluated; a value
// of none writes nothing.
void substituteExpression(ScriptReader& reader, Output& out, const char* inner) {
    if (const char* field = includeField(reader, inner)) {
        out.put(field);
        return;
    }
    if (!std::strcmp(inner, "SCENE_NAME")) {
        out.put(reader.scope.sceneName());
        return;
    }
    char expanded[kArgumentBufferSize];
    Output inside(expanded, sizeof expanded);
    // Inner brackets expand first: with NAME "door", <<NAME>_count> evaluates the word door_count.
    substituteInto(reader, inside, inner);
    Value value = evaluateWord(expanded);
    if (value.isNone()) return;
    char text[kArgumentBufferSize] = "";
    formatValue(value, text, sizeof text);
    out.put(text);
}

void substituteInto(ScriptReader& reader, Output& out, const char* word) {
    for (const char* p = word; *p; ++p) {
        // A '<' at the end or before a space, '=' or '>' is kept as is, so comparison words such
        // as <, <= and <> pass through.
        if (*p != '<' || !p[1] || p[1] == ' ' || p[1] == '=' || p[1] == '>') {
            out.put(*p);
            continue;
        }
        // Depth counting pairs nested brackets: in <a<b>c> the match is the last '>'.
        int depth = 1;
        const char* q = p + 1;
        for (; *q; ++q) {
            if (*q == '<') ++depth;
            if (*q == '>' && --depth == 0) break;
        }
        size_t innerLength = static_cast<size_t>(q - p - 1);
        // The limit of 255 keeps the copy within inner's 256 bytes.
        if (!*q || innerLength > 255) { // no match (or too long): keep the "<"
            out.put(*p);
            continue;
        }
        char inner[256];
        std::memcpy(inner, p + 1, innerLength);
        inner[innerLength] = 0;
        substituteExpression(reader, out, inner);
        // The loop's ++p then resumes after the closing '>'.
        p = q;
    }
}

// --- Statement compilation ------------------------------------------------

struct CollectedStatement {
    SourcePlace at; // the statement's line
    Symbol* command = nullptr;
    // Argument buffers filled so far, counting the function name of a bare call.
    int written = 0;
    bool opensBlock = false;
};

// Reads the argument words of a statement into the reader's buffers.
void collectArguments(ScriptReader& reader, CollectedStatement& statement) {
    for (;;) {
        const char* word = reader.nextWord();
        if (!word || word == kEndOfLine) return;
        if (word[0] == ';') {
            reader.skipLine();
            return;
        }
        if (word[0] == '{') {
            statement.opensBlock = true;
            return;
        }
        if (word[0] == '}') return; // a closing brace never trails a statement
        // Extra words are reported one by one and dropped, and the loop keeps reading so the rest
        // of the line is consumed.
        if (statement.written == kMaxArguments) {
            scriptError("More than %d arguments: \"%s\" is dropped", kMaxArguments, word);
            continue;
        }
        // Each argument is substituted into its own buffer.
        Output out(reader.args[statement.written], kArgumentBufferSize);
        substituteInto(reader, out, word);
        ++statement.written;
    }
}

// A declaration with a block starts a new local numbering: the visible
// names and the root are put aside while it compiles.
struct NewLocalRoot {
    // The enclosing locals are hidden while a declaration's body compiles, and root is cleared for
    // the caller to set to the new block; the destructor puts both back.
    explicit NewLocalRoot(bool active) : active_(active) {
        if (!active_) return;
        CompileState& c = script().compile;
        savedRoot_ = c.root;
        savedNames_.swap(c.visible);
        c.root = nullptr;
    }
    ~NewLocalRoot() {
        if (!active_) return;
        CompileState& c = script().compile;
        c.visible.swap(savedNames_);
        c.root = savedRoot_;
    }
    NewLocalRoot(const NewLocalRoot&) = delete;
    NewLocalRoot& operator=(const NewLocalRoot&) = delete;

private:
    bool active_;
    Block* savedRoot_ = nullptr;
    std::vector<LocalSlot> savedNames_;
};

// Compiles the statements of a block (the reader is just after its "{",
// which the statement at opened wrote); the locals declared inside are
// forgotten when it ends.
void compileBlockInto(ScriptReader& reader, Block* block, int level, bool loop, const SourcePlace& opened) {
    ListTail tail{&block->first};
    CompileState& c = script().compile;
    // Locals declared inside are dropped by truncating back to this count, and loopDepth is raised
    // only while a for or foreach body compiles, which is what lets break pass.
    size_t visible = c.visible.size();
    if (loop) ++c.loopDepth;
    compileList(reader, tail, level, &opened);
    if (loop) --c.loopDepth;
    c.visible.resize(visible);
}

void runDefinitionBlock(Block* block) {
    // Running the block changes the execution context, so it is saved and restored around the run.
    ExecContext saved = script().ctx;
    runBlock(block, nullptr, 0, false);
    script().ctx = saved;
}

void includeScript(ScriptReader& reader, ListTail& tail, int level, const char* name, const IncludeContext& include) {
    // mustExist is true, so a missing included script is an error.
    compileScript(reader.scope, tail, intern(name), include, level, true);
}

// include_for_each: the script once per element item of a list.
void includeForEach(ScriptReader& reader, ListTail& tail, int level, int written) {
    // Needs a list and a script name; with fewer arguments nothing is included.
    if (written < 2) return;
    std::string scriptName = reader.args[1];
    Value list = evaluateWord(reader.args[0]);
    std::vector<ScriptElement*> elements;
    auto addValue = [&elements](const Value& v) {
        if (v.is(ValueType::Element) && v.pointer) elements.push_back(v.as<ScriptElement>());
    };
    if (list.is(ValueType::Array)) {
        for (Value* cell : list.as<ArrayObject>()->items)
            if (cell) addValue(*cell);
    } else if (list.is(ValueType::Group) && list.pointer) {
        for (ScriptElement* e : list.as<ScriptGroup>()->elements) elements.push_back(e);
    } else {
        addValue(list);
    }
    for (ScriptElement* element : elements) {
        std::string name = element->name ? element->name->text : "";
        // Elements whose names end in "_h" are skipped, and so are templates that are not
        // instances.
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, "_h") == 0) continue;
        if (element->templateName && !element->templateInstance) continue;
        std::string full, base, group;
        bool hasBase = false;
        size_t underscore = name.find('_');
        // Plain element door_left gives full door_left, base left and group door_left; template
        // instance door_left_3 of template door gives full door_left, base left and group door.
        if (!element->templateName) {
            full = name;
            if (underscore != std::string::npos) {
                base = name.substr(underscore + 1);
                hasBase = true;
            }
            group = name;
        } else {
            size_t last = name.rfind('_');
            full = last == std::string::npos ? name : name.substr(0, last);
            if (underscore != std::string::npos) {
                base = name.substr(underscore + 1);
                size_t baseLast = base.rfind('_');
                if (baseLast != std::string::npos) base.resize(baseLast);
                hasBase = true;
            }
            group = element->templateName->text;
        }
        // The context points into strings that live until includeScript returns; base stays null
        // when the name has no underscore.
        IncludeContext include{full.c_str(), hasBase ? base.c_str() : nullptr, group.c_str()};
        includeScript(reader, tail, level, scriptName.c_str(), include);
    }
}

// def #array[] [a, b, c]: the array is cleared and filled from the list.
bool defineConstantArray(const char* target, const char* valueText) {
    // False when this is not the #name[] [...] form, so define treats it as a scalar; true even
    // after a syntax error, since the form was recognized.
    size_t targetLength = std::strlen(target);
    if (target[0] != '#' || targetLength <= 3 || std::strcmp(target + targetLength - 2, "[]") != 0 ||
        valueText[0] != '[')
        return false;
    Value cell;
    compileWord(target, cell);
    Value arrayValue;
    access(cell, AccessCreate, arrayValue);
    size_t length = std::strlen(valueText);
    if (!arrayValue.is(ValueType::Array) || length < 2 || valueText[length - 1] != ']') {
        scriptError("Invalid syntax for const array - 'def #array[] [...]'");
        return true;
    }
    ArrayObject* array = arrayValue.as<ArrayObject>();
    // Cleared first, so repeating the def replaces the items instead of adding to them.
    array->clear();
    std::string body(valueText + 1, length - 2);
    size_t start = 0;
    // Pieces are split at commas and each is evaluated: in [a,b,] the empty last piece is still
    // appended, and only an empty body [] gives no items.
    while (start <= body.size()) {
        size_t comma = body.find(',', start);
        std::string piece = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!(piece.empty() && comma == std::string::npos && start == body.size() && start == 0)) {
            Value v = evaluateWord(piece.c_str());
            array->append(scriptHeap().newCell(v));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

void define(ScriptReader& reader, int written) {
    const char* target = reader.args[0];
    const char* valueText = written > 1 ? reader.args[1] : "";
    if (defineConstantArray(target, valueText)) return;
    // The value is evaluated before the target word is compiled.
    Value value = evaluateWord(valueText);
    Value cell;
    compileWord(target, cell);
    access(cell, AccessWrite, value);
}

bool isConditionOperator(const char* word) {
    static const char* const operators[] = {"=", "<", ">", "<=", ">=", "<>", "and", "or"};
    for (const char* op : operators)
        if (!std::strcmp(word, op)) return true;
    return false;
}

bool compileTimeCondition(ScriptReader& reader, int written) {
    // A second argument, when given and not empty, must be an operator; arguments past the third
    // are ignored.
    if (written > 1 && reader.args[1][0] && !isConditionOperator(reader.args[1])) scriptError("Invalid condition");
    Value values[3];
    int count = written < 3 ? written : 3;
    for (int i = 0; i < count; ++i) values[i] = evaluateWord(reader.args[i]);
    return evalCondition(values, count);
}

// Handles include, include_for_each, def, ifdef and ifndef; they leave no
// statement behind.
void compileDirective(ScriptReader& reader, ListTail& tail, int level, int keyword, const CollectedStatement& s) {
    switch (keyword) {
    case KwInclude:
        if (s.written > 0) includeScript(reader, tail, level, reader.args[0], reader.include);
        // A block after include is parsed and dropped so the braces around it stay balanced.
        if (s.opensBlock) skipList(reader, &s.at);
        break;
    case KwIncludeForEach:
        includeForEach(reader, tail, level, s.written);
        if (s.opensBlock) skipList(reader, &s.at);
        break;
    case KwDef: {
        define(reader, s.written);
        // A def block gets its own local root, compiles at command level and runs at once; it is
        // never linked into any list.
        if (s.opensBlock) {
            NewLocalRoot locals(true);
            Block* block = script().store.newBlock();
            block->hasLocals = true;
            script().compile.root = block;
            compileBlockInto(reader, block, kLevelCommands, false, s.at);
            runDefinitionBlock(block);
        }
        break;
    }
    case KwIfdef:
    case KwIfndef: {
        bool holds = compileTimeCondition(reader, s.written);
        if (keyword == KwIfndef) holds = !holds;
        if (!s.opensBlock) break;
        // The true branch compiles straight into the enclosing list at the same level, so its
        // statements become siblings of the ones around it, with no block node.
        if (holds)
            compileList(reader, tail, level, &s.at);
        else
            skipList(reader, &s.at);
        break;
    }
    default:
        break;
    }
}

// The hint each argument of a statement is compiled with.
// A bare command word always names a global function.
void compileArguments(ScriptReader& reader, Statement statement, int keyword, int written, bool bareCall) {
    for (int i = 0; i < written; ++i) {
        Value& cell = *statement.arg(i);
        // The callee of call and of call_fx is compiled as a function name; a bare call looks its
        // name up in the global scope only.
        if (keyword == KwCall && i == 0)
            compileWord(reader.args[i], cell, bareCall ? &script().global() : nullptr, KindFunction);
        else if (keyword == KwCallFx && i == 1)
            compileWord(reader.args[i], cell, nullptr, KindFunction);
        else
            compileWord(reader.args[i], cell);
    }
}

void compileStatement(ScriptReader& reader, const char* word, ListTail& tail, int level) {
    CollectedStatement s;
    s.at = reader.place();
    // Words that do not start with a letter are never looked up, so they always end as an invalid
    // command.
    bool validWord = std::isalpha(static_cast<unsigned char>(word[0])) != 0;
    s.command = intern(word); // before the cursor moves on and restores the cut
    ScriptFunction* function = nullptr;
    if (validWord) {
        Value* cell = findVariable(script().global(), KindFunction, s.command, nullptr, true);
        if (cell && cell->is(ValueType::Function)) function = cell->as<ScriptFunction>();
    }
    // A bare call's name becomes its first argument and must fit the
    // argument buffer; a name that long cannot be a function anyone wrote.
    if (function && s.command->length >= kArgumentBufferSize) function = nullptr;
    int keyword = function ? keywordIndex(s.command) : 0;
    // A function that is no keyword becomes a call statement with its name as the first argument:
    // greet $a compiles as call greet $a.
    bool bareCall = function && keyword == 0;
    if (bareCall) {
        keyword = KwCall;
        std::strcpy(reader.args[0], s.command->text);
        s.written = 1;
    }
    collectArguments(reader, s);
    // The arguments were still collected so the line is consumed, and any block is skipped.
    if (!function) {
        scriptError("Invalid command - %s", s.command->text);
        if (s.opensBlock) skipList(reader, &s.at);
        return;
    }
    // This range covers include, include_for_each, def, ifdef and ifndef.
    if (keyword >= KwInclude && keyword <= KwIfndef) {
        compileDirective(reader, tail, level, keyword, s);
        return;
    }
    // A bare call uses call's keyword record for its level and block; the function's own record is
    // used only when the keyword slot is empty.
    ScriptFunction* record = keywords().function[keyword];
    if (!record) record = function;
    int declarationLevel = record->declarationLevel ? kLevelDeclarations : kLevelCommands;
    // Declarations are accepted only at declaration level and commands only at command level.
    if (declarationLevel != level) {
        scriptError("This command cannot be used here!");
        if (s.opensBlock) skipList(reader, &s.at);
        return;
    }
    if (keyword == KwBreak && script().compile.loopDepth == 0) {
        scriptError("Command break is not allowed here!");
        if (s.opensBlock) skipList(reader, &s.at);
        return;
    }
    int minimum = keywords().minimum[keyword];
    // Cells are the larger of written and the minimum: a minimum of 3 with 1 word written still
    // gives 3 cells.
    int cellCount = s.written > minimum ? s.written : minimum;
    bool hasBlock = record->hasBlock != 0;
    NodeRef ref = script().store.allocate(cellCount + 1 + (hasBlock ? 1 : 0));
    // With no node allocated the statement is dropped and its block skipped.
    if (ref.empty()) {
        if (s.opensBlock) skipList(reader, &s.at);
        return;
    }
    // The block cell is the first cell of the allocation, and the statement starts one cell later.
    if (hasBlock) ref.offset += 1;
    script().store.notePlace(ref, s.at);
    Statement statement = script().store.statement(ref);
    StatementHeader header;
    header.command = static_cast<uint8_t>(keyword);
    header.written = static_cast<uint8_t>(s.written);
    header.cells = static_cast<uint8_t>(cellCount);
    header.hasBlock = hasBlock ? 1 : 0;
    setHeader(statement.header, header);
    // Linked before its block compiles, so the list keeps source order even though nested
    // statements are compiled afterwards into their own lists.
    tail.append(ref, statement.header);

    bool declaration = declarationLevel == kLevelDeclarations;
    // Only a declaration with a block gets a new local root; the blocks of commands such as if
    // share the enclosing locals.
    bool newRoot = declaration && s.opensBlock;
    NewLocalRoot locals(newRoot);
    Block* block = s.opensBlock ? script().store.newBlock() : nullptr;
    if (newRoot) {
        block->hasLocals = true;
        script().compile.root = block;
    }
    // Arguments are compiled before the block, since compiling the block reads further lines and
    // overwrites reader.args.
    compileArguments(reader, statement, keyword, s.written, bareCall);

    if ((keyword == KwFor || keyword == KwForEach)) {
        Value* index = statement.arg(0);
        if (index->is(ValueType::Local))
            index->typeWord = static_cast<uint32_t>(ValueType::LoopLocal);
        else
            scriptError("Loop index must be local variable");
    }
    if (keyword == KwFun) {
        for (int i = 1; i < s.written; ++i)
            if (!statement.arg(i)->is(ValueType::Local)) {
                scriptError("Formal function parameters must be local variables");
                break;
            }
    }
    // The arguments are final now (statement nodes never change again).
    setRunForm(statement.header, runFormFor(keyword, s.written, cellCount, statement.args()));
    if (!s.opensBlock) return;
    // The bodies of task, action and class hold declarations; every other block holds commands.
    int blockLevel = (keyword == KwTask || keyword == KwAction || keyword == KwClass) ? kLevelDeclarations
                                                                                       : kLevelCommands;
    compileBlockInto(reader, block, blockLevel, keyword == KwFor || keyword == KwForEach, s.at);
    if (hasBlock)
        *statement.blockCell() =
            Value::fromPointer(block->hasLocals ? ValueType::BlockWithLocals : ValueType::Block, block);
}

ListEnd compileList(ScriptReader& reader, ListTail& tail, int level, const SourcePlace* opened) {
    for (;;) {
        const char* word = reader.nextStatementWord();
        if (!word) {
            if (opened) reportUnclosed(*opened);
            return ListEnd::Text;
        }
        // A ';' at the start of a statement makes the rest of the line a comment.
        if (word[0] == ';') {
            reader.skipLine();
            continue;
        }
        if (word[0] == '}') return ListEnd::Brace;
        compileStatement(reader, word, tail, level);
    }
}

// Parses a block without compiling it (the false branch of ifdef, the
// block of a rejected statement).
ListEnd skipList(ScriptReader& reader, const SourcePlace* opened) {
    // Only the shape is followed: a '{' among a statement's words recurses, and a '}' among them
    // ends that statement.
    for (;;) {
        const char* word = reader.nextStatementWord();
        if (!word) {
            if (opened) reportUnclosed(*opened);
            return ListEnd::Text;
        }
        if (word[0] == ';') {
            reader.skipLine();
            continue;
        }
        if (word[0] == '}') return ListEnd::Brace;
        const SourcePlace at = reader.place();
        for (;;) {
            const char* arg = reader.nextWord();
            if (!arg || arg == kEndOfLine || arg[0] == '}') break;
            if (arg[0] == ';') {
                reader.skipLine();
                break;
            }
            if (arg[0] == '{') {
                if (skipList(reader, &at) == ListEnd::Text) return ListEnd::Text;
                break;
            }
        }
    }
}

// Points the compile scope, execution scope, scene and error scope at one scope and puts all four
// back on exit, so a compile nested inside another leaves the outer state as it was.
struct CompileScopeGuard {
    explicit CompileScopeGuard(Scope& scope)
        : savedCompile_(script().compile.scope), savedExec_(script().ctx.scope), savedError_(scriptErrorScope()),
          savedScene_(script().ctx.scene) {
        script().compile.scope = &scope;
        script().ctx.scope = &scope;
        script().ctx.scene = Value::fromPointer(ValueType::Scene, scope.scene());
        setScriptErrorScope(&scope);
    }
    ~CompileScopeGuard() {
        script().compile.scope = savedCompile_;
        script().ctx.scope = savedExec_;
        script().ctx.scene = savedScene_;
        setScriptErrorScope(savedError_);
    }

private:
    Scope* savedCompile_;
    Scope* savedExec_;
    Scope* savedError_;
    Value savedScene_;
};

// A stray closing brace at the top of a file ends its compilation there.
void compileSource(Scope& scope, ListTail& list, ScriptSource& source, const IncludeContext& include, int level) {
    ++source.useCount;
    CompileState& c = script().compile;
    // Restored at the end, so errors raised after an include point at the including line again.
    const SourcePlace includedFrom = c.place;
    // Each reader owns 62 KiB of argument buffers: keep them off the stack.
    auto reader = std::make_unique<ScriptReader>(scope, source, include);
    if (compileList(*reader, list, level, nullptr) == ListEnd::Brace) {
        const SourcePlace brace = reader->place();
        // A brace at the very end of the file passes silently; the error is raised only when more
        // words follow it.
        if (reader->nextStatementWord()) {
            ScriptErrorPlace at(brace);
            scriptError("Unexpected end of script: this } closes no block, and the rest of the file is not compiled");
        }
    }
    c.place = includedFrom;
}

} // namespace

// The script is looked up in the scene's folder. False only when it does not exist; a too-deep
// include reports an error but still returns true.
bool compileScript(Scope& scope, ListTail& list, Symbol* name, const IncludeContext& include, int level,
                   bool mustExist) {
    ScriptScene* scene = scope.scene();
    const char* folder = scene && scene->folder ? scene->folder->text : "";
    ScriptSource* source = findScriptSource(name, folder);
    if (!source) {
        if (mustExist) scriptError("ERROR: Script '%s' does not exist!", name->text);
        return false;
    }
    CompileState& c = script().compile;
    if (c.includeDepth >= kMaxIncludeDepth) {
        scriptError("ERROR: Script '%s' includes itself too deeply", name->text);
        return true;
    }
    ++c.includeDepth;
    compileSource(scope, list, *source, include, level);
    --c.includeDepth;
    return true;
}

namespace {

ListTail topLevelTail(Scope& scope) {
    // Walks the existing top-level list to its end, so new statements are appended after those
    // already there.
    ListTail tail{&scope.topLevel};
    for (NodeRef ref = scope.topLevel; !ref.empty();) {
        Statement s = script().store.statement(ref);
        tail.last = s.header;
        ref = s.info().next;
    }
    return tail;
}

// What the line names that nothing gives, worded as linking and glint check
// word it, once the line ran: what it made (set $x ...) counts.
void reportUnknownNames(const std::vector<NamedVariable>& named, const SourcePlace& line) {
    // Only names whose cell exists and still holds none after the run are reported, and each text
    // only once.
    ScriptErrorPlace at(line);
    std::vector<std::string> told;
    for (const NamedVariable& n : named) {
        const VariableEntry* entry = n.scope->findPlain(n.kind, n.name); // none for an array's slot
        if (!entry || !entry->cell->isNone()) continue;
        std::string text = undefinedObjectText(n.kind, *n.scope, n.name);
        if (text.empty()) text = unresolvedNameText(n.kind, n.name, {n.scope->sceneName()});
        if (text.empty() || std::find(told.begin(), told.end(), text) != told.end()) continue;
        told.push_back(text);
        scriptError("%s", text.c_str());
    }
}

} // namespace

bool runCommandLine(Scope& scope, const char* line) {
    CompileScopeGuard guard(scope);
    // A source of its own, from no file: the line's errors have no place to
    // tell, and no scene's script is named with a space.
    ScriptSource& source = *script().sources.add(intern("console line"), line, std::strlen(line));
    const SourcePlace place{static_cast<int32_t>(script().sources.size()), 1, &scope};
    NewLocalRoot locals(true);
    Block* block = script().store.newBlock();
    block->hasLocals = true;
    script().compile.root = block;
    ListTail tail{&block->first};
    const unsigned errorsBefore = scriptErrorCount();
    std::vector<NamedVariable> named;
    // Collects the names the line refers to while it compiles.
    script().compile.named = &named;
    compileSource(scope, tail, source, IncludeContext{}, kLevelCommands);
    script().compile.named = nullptr;
    // The line is not run when compiling it raised any error.
    if (scriptErrorCount() != errorsBefore)
        return false;
    ExecContext saved = script().ctx;
    // The line runs with no task, element, item or self in its context.
    script().ctx.task = script().ctx.element = script().ctx.item = script().ctx.self = Value();
    runBlock(block, nullptr, 0, false);
    script().ctx = saved;
    reportUnknownNames(named, place);
    return true;
}

void compileScene(Scope& scope) {
    // Compiles a scene only once: its common script, its own script, then its post script, then
    // the declarations.
    if (scope.compiled) return;
    CompileScopeGuard guard(scope);
    // Recorded once: the count of plain variables that exist before any script compiles.
    if (!scope.builtInVariables) scope.builtInVariables = scope.list(KindPlain).size();
    ListTail tail = topLevelTail(scope);
    IncludeContext none;
    compileScript(scope, tail, sym::common_all(), none, kLevelDeclarations, true);
    const char* name = scope.sceneName();
    const char* dot = std::strrchr(name, '.');
    // The part after the last dot names the script, so scene chapter1.hall compiles hall; this one
    // may be missing without error.
    compileScript(scope, tail, intern(dot ? dot + 1 : name), none, kLevelDeclarations, false);
    compileScript(scope, tail, sym::common_all_post(), none, kLevelDeclarations, true);
    declare(scope.topLevel, scope);
    scope.compiled = true;
}

} // namespace glint
