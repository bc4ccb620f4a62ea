/*
 * Loads the current language's texts into a table sorted by the address of each key symbol.
 * loadLocalization clears the table and the script's key array, reads the file, and hands it to
 * assign. assign scans the file line by line through Loader and then sorts the result once. find
 * and set binary-search with position, and set inserts at that position so the order holds.
 */
#include "localization.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/config/configuration.h"
#include "script/values/array_object.h"
#include "script/heap/heap.h"
#include "script/values/value.h"
#include "localization_scan.h"

namespace glint {

namespace {

// Orders by symbol address, not by key text.
bool keyOrder(const LocalizationEntry& a, const LocalizationEntry& b) { return a.key < b.key; }

bool hasUpperCase(const char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') return true;
    return false;
}

// Collects the entries of one file in file order; a set of the keys seen
// finds duplicates without keeping the list sorted while it grows.
struct Loader {
    std::vector<LocalizationEntry>& entries;
    bool checkKeys;
    ArrayObject* keys;
    const std::string& path; // the table as the game names it, for the trace
    std::unordered_set<const Symbol*> seen;

    static void add(const LocalizationLine& line, void* user) { static_cast<Loader*>(user)->addLine(line); }

    void addLine(const LocalizationLine& line) {
        Symbol* key = intern(line.key, line.keyLength);
        // Keys beginning with "ART:" are exempt from the upper-case check.
        if (checkKeys && std::strncmp(line.key, "ART:", 4) != 0 && hasUpperCase(line.key))
            debugTraceAt(path.c_str(), line.lineNumber,
                         "[Localization] Upper-case letter in localization key on line %d: %s", line.lineNumber,
                         line.key);
        // The first line of a key wins; later duplicates are traced and dropped before they reach
        // entries or keys.
        if (!seen.insert(key).second) {
            debugTraceAt(path.c_str(), line.lineNumber, "[Localization] Duplicate localization key on line %d: %s",
                         line.lineNumber, line.key);
            return;
        }
        entries.push_back({key, line.value});
        if (keys) keys->append(scriptHeap().newCell(Value::fromSymbol(key)));
    }
};

// The global "Localization_keys[]", emptied; null without a script system
// or when a script has put something else into the variable.
ArrayObject* emptiedKeyArray() {
    Scope* global = globalScope();
    if (!global) return nullptr;
    // The "[]" suffix makes findVariable return an array variable, creating it when missing.
    Value* cell = findVariable(*global, KindPlain, sym::Localization_keys_array(), nullptr, true);
    if (!cell || !cell->is(ValueType::Array)) return nullptr;
    ArrayObject* keys = cell->as<ArrayObject>();
    keys->clear();
    return keys;
}

} // namespace

void MLocalization::assign(MTextFile text, bool checkKeys, ArrayObject* keys, const std::string& path) {
    clear();
    // The text moves into text_ before the scan, so the scanner compacts the buffer the table
    // keeps, and the entries point into it.
    text_ = std::move(text);
    Loader loader{entries_, checkKeys, keys, path, {}};
    scanLocalization(text_.data(), &Loader::add, &loader);
    // The entries are sorted once after the scan; until then they are in file order.
    std::sort(entries_.begin(), entries_.end(), keyOrder);
}

void MLocalization::clear() {
    entries_.clear();
    text_.clear();
}

size_t MLocalization::position(const Symbol* key) const {
    LocalizationEntry probe{const_cast<Symbol*>(key), nullptr};
    return static_cast<size_t>(std::lower_bound(entries_.begin(), entries_.end(), probe, keyOrder) - entries_.begin());
}

const char* MLocalization::find(const Symbol* key) const {
    size_t at = position(key);
    // A null key or a key that is not present gives null. The key must be checked for equality
    // because lower_bound only finds the insertion point.
    return key && at < entries_.size() && entries_[at].key == key ? entries_[at].text : nullptr;
}

void MLocalization::set(Symbol* key, Symbol* text) {
    if (!key || !text) return;
    size_t at = position(key);
    if (at < entries_.size() && entries_[at].key == key)
        entries_[at].text = text->text;
    else
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {key, text->text});
}

std::string localizationPath(const char* languageSuffix) {
    return std::string("data/_localization") + (languageSuffix ? languageSuffix : "") + ".txt";
}

MLocalization& localization() {
    static MLocalization table;
    return table;
}

void loadLocalization(const MConfiguration& config, const char* languageSuffix) {
    bool checkKeys = config.getInt(sym::BuildLocalizationVersion(), 0) > 0;
    MLocalization& table = localization();
    table.clear();
    // The key array is emptied before the file is read, so a missing file leaves no old keys in
    // it.
    ArrayObject* keys = emptiedKeyArray();
    MTextFile text;
    const std::string path = localizationPath(languageSuffix);
    if (!text.loadText(resolveDataPath(path.c_str()))) return;
    table.assign(std::move(text), checkKeys, keys, path);
}

const char* localizedText(const Symbol* key) { return localization().find(key); }

void setLocalizedText(Symbol* key, Symbol* text) { localization().set(key, text); }

} // namespace glint
