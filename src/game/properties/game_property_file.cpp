/*
 * Moves the game-property store to and from its file through a save stream. Loading empties the
 * store and replays each record through lookup, keeping the file's order; saving copies the
 * entries into records and commits only when the header and every record are written.
 */
#include "game_property_file.h"

#include "engine/system/durable_file.h"
#include "engine/system/log.h"
#include "game/save/profile_file.h"

namespace glint {

void loadGamePropertyFile(GameProperties& store, const std::string& path, bool backups) {
    // Cleared first, so a missing or unreadable file leaves the store empty.
    store.clear();
    SaveStream stream;
    stream.backups = backups;
    std::vector<GamePropertyRecord> entries;
    if (stream.openReadWithBackup(path) != kSaveOpened)
        return;
    // A file whose records do not read is kept aside: the next save would
    // replace it.
    if (!gamePropertiesRecord(stream, entries)) {
        setAsideDamagedFile(path);
        return;
    }
    for (const GamePropertyRecord& entry : entries) {
        // A key repeated in the file lands on one entry, and the later record wins.
        GameProperty& property = store.lookup(entry.key);
        property.number = entry.number;
        property.text = entry.text;
    }
}

bool saveGamePropertyFile(const GameProperties& store, const std::string& path, bool backups) {
    std::vector<GamePropertyRecord> entries;
    for (const GameProperty& property : store.entries())
        entries.push_back({property.key, property.number, property.text});
    SaveStream stream;
    stream.backups = backups;
    if (!stream.beginWrite(path, kSaveFormatVersion) || !gamePropertiesRecord(stream, entries)) {
        logMessage("System: cannot save the game properties %s, WARNING", path.c_str());
        return false;
    }
    return stream.commit();
}

} // namespace glint
