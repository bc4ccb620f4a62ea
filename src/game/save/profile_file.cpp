#include "profile_file.h"

#include "engine/system/log.h"
#include "save_names.h"
#include "save_trace.h"
#include "save_values.h"

namespace glint {

namespace {

constexpr int32_t kOldestProfileVersion = 96;
constexpr int32_t kStateOffset = 24;

// The game state is written and read in the file's data version. Its
// waiting after blocks follow it in a section of their own, which files
// written before they were kept lack: a reader finds it where the state
// ends before end (the information's offset).
bool stateSection(SaveStream& s, SaveWorld& world, int32_t end) {
    int32_t format = s.formatVersion;
    s.formatVersion = s.dataVersion;
    bool ok = gameStateRecord(s, world) && s.checkpoint();
    if (ok && (s.writing() || s.position() < end))
        ok = afterBlocksRecord(s, world) && s.checkpoint();
    s.formatVersion = format;
    return ok;
}

// The information numbers its anonymous arrays and instances afresh, as the
// game state does: every reader meets it first (or alone), so it must not
// lean on numbers the state gave out.
bool infoSection(SaveStream& s, Scope* global, SaveKeyLookup* lookup) {
    s.clearTables();
    if (s.trace && s.reading())
        s.trace->beginObject("information");
    bool ok = variableSection(s, global, true, false, lookup) && s.checkpoint();
    if (ok && s.trace && s.reading())
        s.trace->endObject();
    return ok;
}

bool offsetWithin(const SaveStream& s, int32_t offset) {
    return offset >= 1 && static_cast<size_t>(offset) < s.size();
}

// The information at the stream's position and the state's offset behind it.
bool infoAndStateOffset(SaveStream& s, Scope& global, ProfileOffsets& offsets) {
    offsets.info = s.position();
    return infoSection(s, &global, nullptr) && s.wordField(offsets.state) && s.checkpoint();
}

// The game that wrote the saved game closes the file, where readers that
// came before it stop reading: files written before it was kept end at
// the state's offset, and read as revision 0.
bool revisionSection(SaveStream& s, GameRevision& game) {
    if (s.reading() && static_cast<size_t>(s.position()) == s.size())
        return true;
    if (!s.intField(game.number) || !s.nameField(game.version) || !s.checkpoint())
        return false;
    if (s.trace && s.reading()) {
        s.trace->field("game_revision", std::to_string(game.number));
        s.trace->field("game_version", game.version ? SaveTrace::quote(game.version->view()) : "null");
    }
    return true;
}

} // namespace

bool writeProfileContent(SaveStream& s, SaveWorld& world, Scope& global, ProfileOffsets& offsets) {
    if (!s.wordField(offsets.info) || !s.checkpoint())
        return false;
    offsets.state = s.position();
    GameRevision game = world.revision;
    if (!stateSection(s, world, 0) || !infoAndStateOffset(s, global, offsets) || !revisionSection(s, game))
        return false;
    int32_t end = s.position();
    s.seek(kStateOffset - 8);
    if (!s.wordField(offsets.info) || !s.checkpoint())
        return false;
    s.seek(end);
    if (s.methodValuesLeftOut > 0)
        logMessage("Save: %d method values not saved, the first in '%s'", s.methodValuesLeftOut,
                   s.firstMethodLeftOut.c_str());
    return true;
}

bool readProfileContent(SaveStream& s, SaveWorld& world, Scope* global, bool full, SaveKeyLookup* lookup,
                        ProfileOffsets& offsets) {
    if (s.formatVersion < kOldestProfileVersion || s.dataVersion < kOldestProfileVersion)
        return s.fail();
    if (!s.wordField(offsets.info) || !s.checkpoint())
        return false;
    if (!offsetWithin(s, offsets.info))
        return s.fail();
    s.seek(offsets.info);
    // The renames are the saved game's, whose revision comes after the
    // information: the information's names are taken as they stand.
    SaveNames* names = s.names;
    s.names = nullptr;
    bool ok = infoSection(s, lookup ? nullptr : global, lookup) && s.wordField(offsets.state) && s.checkpoint();
    s.names = names;
    if (!ok)
        return false;
    if (!offsetWithin(s, offsets.state))
        return s.fail();
    s.savedBy = GameRevision{};
    if (!revisionSection(s, s.savedBy))
        return false;
    if (!full)
        return true;
    if (s.names)
        s.names->savedRevision = s.savedBy.number;
    s.seek(offsets.state);
    return stateSection(s, world, offsets.info);
}

bool profileReadsWhole(SaveStream& s) {
    SaveWorld nothing;
    ProfileOffsets found;
    return readProfileContent(s, nothing, nullptr, true, nullptr, found);
}

bool readProfileLayout(SaveStream& s, ProfileOffsets& offsets) {
    bool probing = s.probe;
    s.probe = true;
    SaveWorld nothing;
    bool ok = readProfileContent(s, nothing, nullptr, false, nullptr, offsets) && offsets.info >= kStateOffset;
    s.probe = probing;
    return ok;
}

bool rewriteProfileInfo(SaveStream& s, const SaveStream& old, Scope& global, ProfileOffsets& offsets) {
    if (!s.wordField(offsets.info) || !s.checkpoint())
        return false;
    if (offsets.info < kStateOffset || static_cast<size_t>(offsets.info) > old.size())
        return s.fail();
    if (!s.storedBytes(old.bytes().data() + kStateOffset, offsets.info - kStateOffset))
        return false;
    // infoOffset at 16 already holds the place the information keeps; the
    // game state kept is the old file's, and so is the game that wrote it.
    s.seek(offsets.info);
    GameRevision game = old.savedBy;
    return infoAndStateOffset(s, global, offsets) && revisionSection(s, game);
}

bool profileListRecord(SaveStream& s, int32_t& current, Value* names) {
    int32_t count = kProfileSlots;
    if (!s.intField(current) || !s.intField(count))
        return false;
    if (s.reading())
        count = count < 0 ? 0 : count > kProfileSlots ? kProfileSlots : count;
    for (int32_t i = 0; i < count; ++i)
        if (!valueRecord(s, names[i]))
            return false;
    return true;
}

bool gamePropertiesRecord(SaveStream& s, std::vector<GamePropertyRecord>& entries) {
    if (s.writing()) {
        for (GamePropertyRecord& entry : entries) {
            if (!s.nameField(entry.key) || !s.doubleField(entry.number) || !s.nameField(entry.text))
                return false;
        }
        Symbol* end = nullptr;
        return s.nameField(end);
    }
    for (;;) {
        GamePropertyRecord entry;
        if (!s.nameField(entry.key))
            return false;
        if (!entry.key)
            return true;
        bool number = true;
        if (s.formatVersion < 103) {
            float f = 0;
            number = s.floatField(f);
            entry.number = f;
        } else {
            number = s.doubleField(entry.number);
        }
        if (!number || !s.nameField(entry.text))
            return false;
        entries.push_back(entry);
    }
}

} // namespace glint
