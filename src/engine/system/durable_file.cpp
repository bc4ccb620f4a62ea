/*
 * Replaces a file by writing a side file, flushing it, renaming it over the target and syncing the
 * folder. Each step is reported to an optional observer. Removal and setting a damaged file aside
 * also sync the folder, so that their change of name reaches the disk.
 */
#include "durable_file.h"

#include "durable_folder.h"
#include "log.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace glint {

namespace {

constexpr size_t kChunk = 4096;
// Set by tests on their own thread, called on the writer's worker.
std::atomic<DurableStepObserver> stepObserver{nullptr};

void report(DurableStep step) {
    if (DurableStepObserver observer = stepObserver.load())
        observer(step);
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        // Writes at most 4 KiB at a time, each piece reported as a Chunk: 10000 bytes go as 4096,
        // 4096 and 1808.
        ssize_t written = ::write(fd, data, size < kChunk ? size : kChunk);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that makes no progress fails instead of looping forever.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
        report(DurableStep::Chunk);
    }
    return true;
}

} // namespace

void setDurableStepObserver(DurableStepObserver observer) { stepObserver = observer; }

bool replaceFileDurably(const std::string& path, const void* data, size_t size) {
    if (path.empty())
        return false;
    std::string side = path + ".part";
    // Whatever holds the side file's name (a crashed writer's leftover, or a
    // link a game folder ships to make the write land elsewhere) goes; the
    // side file is then made new, following no link.
    ::unlink(side.c_str());
    int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        logMessage("System: cannot write %s, WARNING", side.c_str());
        return false;
    }
    report(DurableStep::Opened);
    bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    // The descriptor is closed even after a failed write, and ok keeps the earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        report(DurableStep::Flushed);
    // The rename comes only after fsync, so the target never names a file whose data has not
    // reached the disk.
    if (ok && ::rename(side.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(side.c_str());
        logMessage("System: cannot replace %s, WARNING", path.c_str());
        return false;
    }
    report(DurableStep::Renamed);
    syncFolderOf(path);
    return true;
}

bool removeFileDurably(const std::string& path) {
    if (path.empty() || ::unlink(path.c_str()) != 0)
        return false;
    syncFolderOf(path);
    return true;
}

bool setAsideDamagedFile(const std::string& path) {
    if (path.empty())
        return false;
    for (int copyNumber = 1;; ++copyNumber) {
        // The first copy is named .damaged, and later ones .damaged.2, .damaged.3 and so on.
        std::string copy = path + ".damaged" + (copyNumber > 1 ? "." + std::to_string(copyNumber) : "");
        if (renameToNewName(path, copy)) {
            syncFolderOf(path);
            logMessage("System: damaged file %s kept as %s, WARNING", path.c_str(), copy.c_str());
            return true;
        }
        // Only a taken name moves on to the next number; any other error ends the attempt with the
        // file left in place.
        if (errno != EEXIST)
            return false;
    }
}

} // namespace glint
