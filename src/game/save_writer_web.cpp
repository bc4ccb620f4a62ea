// A page has one thread, and a write handed to a worker that never runs
// would never happen: the writer writes each file at once, on the calling
// thread, and nothing is ever left to wait for.
#include "game/save_writer.h"

#include "engine/system/durable_file.h"
#include "game/save_stream.h"

namespace glint {

namespace {

SaveWriter* activeWriter = nullptr;

} // namespace

SaveWriter::SaveWriter() = default;

SaveWriter::~SaveWriter() = default;

void SaveWriter::write(std::string path, std::vector<uint8_t> bytes, bool backups) {
    outcomes_[path] = writePlayerFile(path, bytes, backups) ? WriteOutcome::Written : WriteOutcome::Refused;
}

WriteOutcome SaveWriter::outcome(const std::string& path) {
    auto found = outcomes_.find(path);
    return found == outcomes_.end() ? WriteOutcome::Unknown : found->second;
}

void SaveWriter::finish() {}

SaveWriter* SaveWriter::active() { return activeWriter; }

void SaveWriter::setActive(SaveWriter* writer) { activeWriter = writer; }

void finishPlayerFileWrites() {}

bool removePlayerFile(const std::string& path) { return removeFileDurably(path); }

} // namespace glint
