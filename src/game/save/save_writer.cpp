// The active writer and the waits for it, the same on every platform; how a
// writer writes is the platform's (save_writer_desktop.cpp,
// save_writer_web.cpp).
#include "save_writer.h"

#include <atomic>

#include "engine/system/durable_file.h"

namespace glint {

namespace {

std::atomic<SaveWriter*> activeWriter{nullptr};

} // namespace

SaveWriter::SaveWriter() = default;

SaveWriter* SaveWriter::active() { return activeWriter.load(); }

void SaveWriter::setActive(SaveWriter* writer) { activeWriter.store(writer); }

void finishPlayerFileWrites() {
    if (SaveWriter* writer = SaveWriter::active())
        writer->finish();
}

bool removePlayerFile(const std::string& path) {
    finishPlayerFileWrites();
    return removeFileDurably(path);
}

} // namespace glint
