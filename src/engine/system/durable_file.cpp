#include "engine/system/durable_file.h"

#include "engine/system/log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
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
        ssize_t written = ::write(fd, data, size < kChunk ? size : kChunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
        report(DurableStep::Chunk);
    }
    return true;
}

// The rename is only durable once the folder's entry list reaches the disk.
void syncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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
    ok = ::close(fd) == 0 && ok;
    if (ok)
        report(DurableStep::Flushed);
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

namespace {

// Moves from to a name nothing holds yet: false (and from stays) when to is
// taken. Where the file system cannot refuse a taken name in the rename
// itself, a second link to the file is made first, which can.
bool renameToNewName(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

} // namespace

bool setAsideDamagedFile(const std::string& path) {
    if (path.empty())
        return false;
    for (int copyNumber = 1;; ++copyNumber) {
        std::string copy = path + ".damaged" + (copyNumber > 1 ? "." + std::to_string(copyNumber) : "");
        if (renameToNewName(path, copy)) {
            syncFolderOf(path);
            logMessage("System: damaged file %s kept as %s, WARNING", path.c_str(), copy.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
}

} // namespace glint
