/*
 * Parses key=value text into entries sorted by symbol pointer for binary search. The configuration
 * keeps the texts, since entries point into them. Entries come from fixed blocks of 100, so their
 * addresses stay put as more are added. In the main file a repeated key keeps its first value,
 * while every line is still listed; an override file replaces values in place and adds new keys
 * without listing lines.
 */
#include "configuration.h"

#include "engine/system/log.h"
#include "cfg_line.h"
#include "resource/files/line_reader.h"
#include "script/symbols/symbol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace glint {

namespace {

constexpr int kEntryBlockSize = 100;
constexpr size_t kFirstItemSize = 1024;

// Orders by pointer address, not by text; interning makes equal keys the same pointer.
bool keyBefore(const MConfigEntry* entry, const Symbol* key) { return std::less<const Symbol*>()(entry->key, key); }

void setValue(MConfigEntry& entry, char* text) {
    entry.text = text;
    CfgValue parsed = parseCfgValue(text);
    if (parsed.isNumber)
        entry.value = Value::fromNumber(parsed.number);
    else
        entry.value = Value::fromSymbol(intern(parsed.text));
}

int roundToInt(double value) {
    double rounded = value > 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    if (!(rounded > INT_MIN))
        return std::isnan(rounded) ? 0 : INT_MIN;
    return rounded < INT_MAX ? static_cast<int>(rounded) : INT_MAX;
}

} // namespace

MConfiguration::MConfiguration(const char* path) : MResource(ResourceKind::Configuration, path) {}

MConfiguration::~MConfiguration() = default;

// A missing or unreadable file leaves the configuration empty.
void MConfiguration::load() {
    unload();
    if (resourceTraceEnabled())
        debugTrace("LOAD %s", path);
    MTextFile file;
    if (file.loadText(path))
        addMainText(std::move(file));
}

void MConfiguration::loadOverride() {
    MTextFile file;
    if (file.loadText(kGameConfigOverridePath))
        addOverrideText(std::move(file));
}

void MConfiguration::unload() {
    if (resourceTraceEnabled())
        debugTrace("UNLOAD %s", path);
    entries_.clear();
    fileOrder_.clear();
    lines_.clear();
    // Freeing the blocks ends every entry and every value pointer that find handed out.
    entryPool_.clear();
    poolUsed_ = 0;
    text_.clear();
    overrideText_.clear();
}

// The text is kept before parsing, since lines are cut in place and entries point into it.
void MConfiguration::addMainText(MTextFile text) {
    text_ = std::move(text);
    addLines(text_.data(), false);
}

void MConfiguration::addOverrideText(MTextFile text) {
    overrideText_ = std::move(text);
    addLines(overrideText_.data(), true);
}

void MConfiguration::addLines(char* text, bool laterLinesWin) {
    MLineReader reader(text);
    while (reader.next()) {
        if (!isCfgCommentLine(reader.line))
            addLine(reader.line, laterLinesWin);
    }
}

// The line reader restores only its own cut, so the terminator written over
// "=" stays and the key and value remain separate texts afterwards.
void MConfiguration::addLine(char* line, bool laterLinesWin) {
    char* value = splitCfgLine(line);
    char* key = line;
    if (!value) {
        value = line;
        // A line without "=" has the empty key and the whole line as its value.
        key = line + std::strlen(line); // the empty key
    }
    Symbol* symbol = intern(key);
    MConfigEntry* entry = findEntry(symbol);
    if (entry && !laterLinesWin) {
        // The key keeps its first line's value; the line is still a line.
        MConfigEntry* repeated = takeEntry(symbol);
        setValue(*repeated, value);
        lines_.push_back(repeated);
        return;
    }
    if (!entry)
        entry = insertEntry(symbol);
    setValue(*entry, value);
    if (!laterLinesWin)
        lines_.push_back(entry);
}

MConfigEntry* MConfiguration::findEntry(const Symbol* key) const {
    if (!key)
        return nullptr;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore);
    return at != entries_.end() && (*at)->key == key ? *at : nullptr;
}

MConfigEntry* MConfiguration::takeEntry(Symbol* key) {
    // A new block is made when none exists or the last one is full; old blocks never move.
    if (entryPool_.empty() || poolUsed_ == kEntryBlockSize) {
        entryPool_.push_back(std::make_unique<MConfigEntry[]>(kEntryBlockSize));
        poolUsed_ = 0;
    }
    MConfigEntry* entry = &entryPool_.back()[poolUsed_++];
    entry->key = key;
    return entry;
}

MConfigEntry* MConfiguration::insertEntry(Symbol* key) {
    MConfigEntry* entry = takeEntry(key);
    // Inserting at the lower bound keeps entries_ sorted, and fileOrder_ records the order in
    // which keys first appear.
    entries_.insert(std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore), entry);
    fileOrder_.push_back(entry);
    return entry;
}

const Value* MConfiguration::find(const Symbol* key) const {
    MConfigEntry* entry = findEntry(key);
    return entry ? &entry->value : nullptr;
}

// A missing key is not added; the call then gives false.
bool MConfiguration::replace(const Symbol* key, const Value& value) {
    MConfigEntry* entry = findEntry(key);
    if (!entry)
        return false;
    entry->value = value;
    return true;
}

int MConfiguration::getInt(const Symbol* key, int fallback) const {
    const Value* value = find(key);
    return value && value->isNumber() ? roundToInt(value->number) : fallback;
}

float MConfiguration::getFloat(const Symbol* key, float fallback) const {
    const Value* value = find(key);
    return value && value->isNumber() ? static_cast<float>(value->number) : fallback;
}

Symbol* MConfiguration::getString(const Symbol* key, Symbol* fallback) const {
    const Value* value = find(key);
    return value && value->isString() && value->symbol() ? value->symbol() : fallback;
}

// Gives the text before the first comma, cut to 1023 bytes, or the whole string when there is no
// comma. Example: "en,de" gives "en".
Symbol* MConfiguration::getFirstItem(const Symbol* key, Symbol* fallback) const {
    Symbol* whole = getString(key, nullptr);
    if (!whole)
        return fallback;
    const char* comma = std::strchr(whole->text, ',');
    if (!comma)
        return intern(whole->text);
    char item[kFirstItemSize];
    size_t length = std::min(static_cast<size_t>(comma - whole->text), kFirstItemSize - 1);
    std::memcpy(item, whole->text, length);
    item[length] = 0;
    return intern(item);
}

} // namespace glint
