// Compiling one value word into a constant or a compiled form.
#include <cctype>
#include <cstring>
#include <string>

#include "compiler.h"
#include "script/interpreter/interpreter.h"
#include "script/script_error.h"

namespace glint {

namespace {

// Upper bound on local slots per root block; compileLocal refuses a new name once localCount
// reaches it.
constexpr int kMaxLocalSlots = 256;

// Reserves count consecutive cells in the statement store and returns a pointer to the first;
// compiled forms keep their operands there.
Value* newCells(int count) {
    StatementStore& store = script().store;
    return store.cell(store.allocate(count));
}

// A compiled form is its operand cells tagged with the form's type; the type tells the reader how
// many cells follow (Member 3, Index 2, Index2 3, ConfigKey 1, ScopedName 3).
Value compiledNode(ValueType type, Value* cells) { return Value::fromPointer(type, cells); }

// Rule: digits, "x" to base 16, "." fraction, "-" negates, "f" tenths,
// "t" hundredths; other characters are ignored. 0x1F -> 31, 15t -> 0.15,
// 3f -> 0.3, 1-2 -> -12.
double parseNumberWord(const char* text) {
    // divisor stays 0 until a '.' sets it to the base, so it is only divided by inside a fraction.
    // Lowercase a to f count as hex digits once "x" is seen, so "f" means tenths only in base 10
    // words.
    int base = 10;
    double value = 0, scale = 1, divisor = 0;
    bool fraction = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit >= 0) {
            if (fraction) {
                // Each fraction digit is worth one base-power less than the last: "1.25" adds
                // 2/10, then 5/100, giving 1.25.
                value += digit / divisor;
                divisor *= base;
            } else {
                value = value * base + digit;
            }
            continue;
        }
        switch (c) {
        case 'x': base = 16; break;
        case '.':
            fraction = true;
            divisor = base;
            break;
        // Every '-' flips the sign wherever it stands, so "--3" gives 3.
        case '-': scale = -scale; break;
        case 'f': scale *= 0.1; break;
        case 't': scale *= 0.01; break;
        default: break;
        }
    }
    return value * scale;
}

// Binds a %name to a slot of the enclosing root block. Words compiled earlier reuse their slot,
// and a new name gets the next free slot.
void compileLocal(const char* text, Value& out) {
    CompileState& c = script().compile;
    out = Value();
    if (!c.root) {
        scriptError("Using local variable outside root block!");
        return;
    }
    Symbol* name = intern(text);
    int slot = -1;
    // Searched newest first, so the most recently visible binding of a name wins.
    for (auto it = c.visible.rbegin(); it != c.visible.rend(); ++it)
        if (it->name == name) {
            slot = it->slot;
            break;
        }
    if (slot < 0) {
        if (c.root->localCount >= kMaxLocalSlots) {
            scriptError("Too much local variables!");
            return;
        }
        // The slot goes both into the root's list and into the visible list, so later words in the
        // same root find it.
        slot = c.root->localCount++;
        c.root->locals.push_back({name, slot});
        c.visible.push_back({name, slot});
    }
    out.typeWord = static_cast<uint32_t>(ValueType::Local);
    out.bits = static_cast<uint64_t>(slot);
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == '?';
}

// close is the index of the last ']'. The scan runs backwards to find its matching '['. The first
// comma it meets at depth 1 splits two indices: for "#a[1,2]" open is 2, comma is 4, and the
// indices are "1" and "2".
void compileIndex(const char* text, size_t close, Value& out) {
    int depth = 0;
    size_t comma = std::string::npos;
    size_t open = std::string::npos;
    for (size_t i = close + 1; i-- > 0;) {
        char c = text[i];
        if (c == ']') ++depth;
        else if (c == '[' && --depth == 0) {
            open = i;
            break;
        } else if (c == ',' && depth == 1 && comma == std::string::npos)
            comma = i;
    }
    out = Value();
    if (open == std::string::npos) {
        scriptError("Invalid indexing - missing [");
        return;
    }
    // base is everything before '['. The scan then finds the run of name characters at its end,
    // and the character before that run decides how base is compiled.
    std::string base(text, open);
    size_t scan = base.size();
    while (scan > 0 && isNameCharacter(base[scan - 1])) --scan;
    // A base made only of name characters, with no kind prefix before it, is refused: "a[1]"
    // errors while "#a[1]" does not.
    if (scan == 0) {
        scriptError("Invalid indexing - unknown array type");
        return;
    }
    char stop = base[scan - 1];
    bool prefix = kindOfPrefix(stop) != KindNone;
    bool afterDot = scan >= 2 && base[scan - 2] == '.';
    // A prefixed name, or one after a scene colon, is the array's own variable: "#a[1]" compiles
    // base "#a[]". After a dot the base stays a member access and only gets a warning.
    if ((prefix && !afterDot) || stop == ':')
        base += "[]";
    else if (prefix && afterDot)
        scriptError("Expressions of the form object.object[index] might have undesirable effect");
    bool two = comma != std::string::npos;
    Value* cells = newCells(two ? 3 : 2);
    if (!cells) return;
    compileWord(base.c_str(), cells[0]);
    if (two) {
        compileWord(std::string(text + open + 1, comma - open - 1).c_str(), cells[1]);
        compileWord(std::string(text + comma + 1, close - comma - 1).c_str(), cells[2]);
        out = compiledNode(ValueType::Index2, cells);
    } else {
        compileWord(std::string(text + open + 1, close - open - 1).c_str(), cells[1]);
        out = compiledNode(ValueType::Index, cells);
    }
}

void compileMember(const char* text, size_t dot, Value& out) {
    // A member form has three cells: the member's kind, the owner word and the member word.
    Value* cells = newCells(3);
    out = Value();
    if (!cells) return;
    const char* member = text + dot + 1;
    VariableKind kind = KindNone;
    // A member prefix other than '#' is stripped into cells[0]: "$x.@t" stores the task kind and
    // compiles "t". A '#' stays in the member text.
    if (member[0] != '#' && kindOfPrefix(member[0]) != KindNone) {
        kind = kindOfPrefix(member[0]);
        ++member;
    }
    cells[0] = Value::fromNumber(kind);
    compileWord(std::string(text, dot).c_str(), cells[1]);
    compileWord(member, cells[2]);
    out = compiledNode(ValueType::Member, cells);
}

// sceneEnd is the index of the first colon and nameStart the index after the last one:
// "room::$door" gives 4 and 6, and "room:::$door" gives 4 and 7.
void compileScoped(const char* text, size_t sceneEnd, size_t nameStart, bool create, Value& out) {
    out = Value();
    VariableKind kind = kindOfPrefix(text[nameStart]);
    if (kind == KindNone) {
        scriptError("Invalid variable prefix");
        return;
    }
    Value* cells = newCells(3);
    if (!cells) return;
    compileWord(std::string(text, sceneEnd).c_str(), cells[0]);
    if (cells[0].isString()) { // a scene named by a constant is found now
        ScriptScene* scene = script().findScene(cells[0].symbol());
        if (!scene) scriptError("No scene is named %s: %s names nothing", cells[0].symbol()->text, text);
        cells[0] = scene ? Value::fromPointer(ValueType::Scene, scene) : Value();
    }
    cells[1] = Value::fromSymbol(intern(text + nameStart + 1));
    cells[2] = Value();
    // cells[2] packs the kind in its low bits and sets 0x100 for the three-colon form (create
    // set).
    cells[2].bits = static_cast<uint64_t>(kind) | (create ? 0x100u : 0u);
    out = compiledNode(ValueType::ScopedName, cells);
}

// Rule 4: member access, indexing or scoped access, found by scanning from
// the end up to the first quote. False when none applies.
bool compileAccessForm(const char* text, Value& out) {
    size_t length = std::strlen(text);
    for (size_t i = length; i-- > 0;) {
        char c = text[i];
        if (c == '"' || c == '\'') return false;
        if (c == '.') {
            compileMember(text, i, out);
            return true;
        }
        if (c == ']') {
            // A trailing "[]" is only part of an array's name. Both characters are skipped and the
            // scan goes on, so "#a[]" is not an index while "#a[]x" would be.
            if (i == length - 1 && i > 0 && text[i - 1] == '[') {
                --i; // the "[]" of an array name
                continue;
            }
            compileIndex(text, i, out);
            return true;
        }
        // The last pair of colons counts; a third colon before them selects the creating form.
        if (c == ':' && i > 0 && text[i - 1] == ':') {
            bool create = i > 1 && text[i - 2] == ':';
            compileScoped(text, create ? i - 2 : i - 1, i + 1, create, out);
            return true;
        }
    }
    return false;
}

Value reference(Value* cell) { return cell ? Value::fromPointer(ValueType::Reference, cell) : Value(); }

// Returns a Reference to the variable's cell, or an empty value when the scope or the cell is
// missing.
Value variable(Scope* scope, int kind, const char* name) {
    if (!scope) return Value();
    Symbol* symbol = intern(name);
    Value* cell = findVariable(*scope, kind, symbol, nullptr, true);
    // The array may clear or shrink; the compiled word keeps its cell.
    if (symbol && symbol->arrayBase) scriptHeap().pin(cell);
    // When the compiler collects named variables, each variable that resolved to a cell is
    // recorded with its scope and kind.
    if (std::vector<NamedVariable>* named = script().compile.named; named && cell)
        named->push_back({scope, kind, symbol});
    return reference(cell);
}

// "scene:name": the scope of that scene (null when none matches) and the
// name; without a colon the given scope and the whole text.
Scope* splitScene(const char* text, Scope* scope, std::string& name, bool& hasScene) {
    // Only the first colon separates the scene. A scene that is not found gives a null scope,
    // which variable() turns into an empty value.
    const char* colon = std::strchr(text, ':');
    hasScene = colon != nullptr;
    if (!colon) {
        name = text;
        return scope;
    }
    name = colon + 1;
    Symbol* sceneName = intern(text, static_cast<int>(colon - text));
    ScriptScene* scene = script().findScene(sceneName);
    if (!scene) scriptError("No scene is named %s: %s names nothing", sceneName->text, text);
    return scene ? &scene->scope : nullptr;
}

// Strips a trailing underscore and digits: "key_2" becomes "key". "key_" and "key_a2" stay as they
// are.
std::string withoutVersion(const char* name) {
    std::string s = name;
    size_t underscore = s.rfind('_');
    if (underscore != std::string::npos && underscore + 1 < s.size()) {
        bool digits = true;
        for (size_t i = underscore + 1; i < s.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(s[i]));
        if (digits) s.resize(underscore);
    }
    return s;
}

void compileVariable(const char* text, Value& out, Scope* scope) {
    Scope* global = &script().global();
    char prefix = text[0];
    const char* rest = text + 1;
    VariableKind kind = kindOfPrefix(prefix);
    out = Value();
    // The '#' forms: "##x" is a global plain variable. "#" followed by one of $@^&+, or by '?' and
    // more text, is a global plain variable whose name keeps that character. "#!" is a config key
    // node.
    if (prefix == '#') {
        if (rest[0] == '#') {
            if (std::strchr(rest + 1, ':')) {
                scriptError("##variable should not name a script - %s", text);
                return;
            }
            out = variable(global, KindPlain, rest + 1);
            return;
        }
        if (rest[0] && (std::strchr("$@^&+", rest[0]) || (rest[0] == '?' && rest[1]))) {
            out = variable(global, KindPlain, rest);
            return;
        }
        if (rest[0] == '!') {
            Value* cells = newCells(1);
            if (!cells) return;
            compileWord(rest + 1, cells[0]);
            out = compiledNode(ValueType::ConfigKey, cells);
            return;
        }
    }
    // A single '^' names a global item with its "_digits" suffix stripped, and a single '+' names
    // a global scene; both skip scene splitting.
    if (prefix == '^' && rest[0] != '^') {
        out = variable(global, KindItem, withoutVersion(rest).c_str());
        return;
    }
    if (prefix == '+' && rest[0] != '+') {
        out = variable(global, KindScene, rest);
        return;
    }
    // "$?" alone compiles to an element value with a null pointer.
    if (prefix == '$' && rest[0] == '?' && !rest[1]) {
        out = Value::fromPointer(ValueType::Element, nullptr);
        return;
    }
    // A doubled prefix makes the variable global for any kind except '$'. As with "##", a colon
    // after it is refused.
    if (rest[0] == prefix) {
        if (prefix == '$') {
            scriptError("$$variables are not supported - %s", text);
            return;
        }
        if (std::strchr(rest + 1, ':')) {
            scriptError("##variable should not name a script - %s", text);
            return;
        }
        out = variable(global, kind, rest + 1);
        return;
    }
    if (rest[0] == '?' && !rest[1]) {
        scriptError("Invalid variable name - %s", text);
        return;
    }
    std::string name;
    bool hasScene = false;
    // All other words are looked up in the named scene when they contain a colon, else in the
    // scope being compiled.
    Scope* target = splitScene(rest, scope, name, hasScene);
    out = variable(target, kind, name.c_str());
}

} // namespace

void compileWord(const char* text, Value& out, Scope* scope, int kindHint) {
    // The scope argument wins, then the scope being compiled, then the global scope.
    Scope* current = scope ? scope : script().compile.scope ? script().compile.scope : &script().global();
    out = Value();
    // An empty word or one starting with '?' compiles to the empty value.
    if (!text[0] || text[0] == '?') return;
    if (text[0] == '[') {
        if (!std::strcmp(text, "[]"))
            out.typeWord = static_cast<uint32_t>(ValueType::ArrayLiteral);
        else
            scriptError("Array constants are supported only inside 'def #array[] [...]'");
        return;
    }
    // Numbers are tested before access forms, so "1.5" is a number and never member access.
    if (std::isdigit(static_cast<unsigned char>(text[0])) ||
        (text[0] == '-' && std::isdigit(static_cast<unsigned char>(text[1])))) {
        out = Value::fromNumber(parseNumberWord(text));
        return;
    }
    if (compileAccessForm(text, out)) return;
    if (text[0] == '\'') {
        // A character constant is the code of the character after the quote: 'A gives 65. Nothing
        // after it is checked.
        out = Value::fromNumber(static_cast<signed char>(text[1]));
        return;
    }
    if (text[0] == '"') {
        size_t length = std::strlen(text);
        if (length < 2 || text[length - 1] != '"') {
            scriptError("Invalid text constant");
            // A malformed text constant is still interned whole, quote included, after the error.
            out = Value::fromSymbol(intern(text));
            return;
        }
        out = Value::fromSymbol(intern(text + 1, static_cast<int>(length - 2)));
        return;
    }
    if (text[0] == '%') {
        // The '%' stays in the text, so locals are keyed by names with their '%'.
        compileLocal(text, out);
        return;
    }
    if (kindOfPrefix(text[0]) == KindNone) {
        if (kindHint == KindNone) {
            // Without a kind hint a prefixless word is a constant string, except "this", which
            // references the running context's self cell.
            if (!std::strcmp(text, "this"))
                out = Value::fromPointer(ValueType::Reference, &script().ctx.self);
            else
                out = Value::fromSymbol(intern(text));
            return;
        }
        out = variable(current, kindHint, text);
        return;
    }
    compileVariable(text, out, current);
}

// Compiles into a temporary value and reads it at once. Compiled forms still reserve their cells
// in the statement store.
Value evaluateWord(const char* text) {
    Value cell;
    compileWord(text, cell);
    return readCell(cell);
}

} // namespace glint
