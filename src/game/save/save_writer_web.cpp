// A page has one thread, and a write handed to a worker that never runs
// would never happen: the writer writes each file at once, on the calling
// thread, into the page's memory, whose files the page then hands to the
// browser's store (page.js). A file counts as written only once the store
// has it: the page's memory ends with the page.
#include "save_writer.h"

#include "save_stream.h"

#include <emscripten.h>

namespace glint {

namespace {

// What the page's store says of the file's latest write; a page without a
// store keeps nothing.
WriteOutcome storedOutcome(const std::string& path) {
    int said = EM_ASM_INT({
        if (!Module.glintStore)
            return 2;
        var outcome = Module.glintStore.outcome(PATH_FS.resolve(UTF8ToString($0)));
        return outcome === 'pending' ? 0 : outcome === 'stored' ? 1 : 2;
    }, path.c_str());
    return said == 0 ? WriteOutcome::Pending : said == 1 ? WriteOutcome::Written : WriteOutcome::Refused;
}

} // namespace

SaveWriter::~SaveWriter() = default;

void SaveWriter::write(std::string path, std::vector<uint8_t> bytes, bool backups) {
    outcomes_[path] = writePlayerFile(path, bytes, backups) ? WriteOutcome::Pending : WriteOutcome::Refused;
}

WriteOutcome SaveWriter::outcome(const std::string& path) {
    auto found = outcomes_.find(path);
    if (found == outcomes_.end())
        return WriteOutcome::Unknown;
    if (found->second == WriteOutcome::Pending)
        found->second = storedOutcome(path);
    return found->second;
}

void SaveWriter::finish() {}

} // namespace glint
