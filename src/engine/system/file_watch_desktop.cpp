/*
 * Watches a folder tree through a non-blocking inotify descriptor and turns its events into the
 * change list that poll returns. Each watch number maps in folders_ to the folder's path relative
 * to the root; take sorts each event to takeFolder or takeFile, while watchTree and forgetTree add
 * and end watches as folders arrive and leave. A created file goes into fresh_ and, once written
 * or moved in, into appeared_, and poll reports those from the previous call that are still in
 * fresh_ ahead of this call's changes. start must run before poll.
 */
#include "file_watch.h"

#include "log.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace glint {

namespace {

// One mask serves every folder: files written, entries made, moved in or out, removed, and the
// folder's own removal.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF;

std::string joined(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// True only for paths strictly below folder: within("hall/a", "hall") holds, while "hall" itself
// and "hallway/a" do not.
bool within(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Keeps a list free of duplicates in first-seen order, at the cost of a linear search each call.
void note(std::vector<std::string>& paths, const std::string& path) {
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
}

void drop(std::vector<std::string>& paths, const std::string& path) {
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

} // namespace

KFileWatch::~KFileWatch() {
    if (fd_ >= 0)
        close(fd_);
}

bool KFileWatch::start(const std::string& root) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        logMessage("System: cannot watch '%s' for changes (%s), WARNING", root.c_str(), std::strerror(errno));
        return false;
    }
    root_ = root;
    // No list is given, so files already present at start are not reported.
    watchTree("", nullptr);
    return true;
}

void KFileWatch::watchTree(const std::string& relative, std::vector<std::string>* found) {
    std::string path = relative.empty() ? root_ : root_ + "/" + relative;
    int watch = inotify_add_watch(fd_, path.c_str(), kFolderEvents);
    if (watch < 0) {
        logMessage("System: cannot watch '%s' for changes (%s), WARNING", path.c_str(), std::strerror(errno));
        return;
    }
    folders_[watch] = relative;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        std::error_code kindError;
        // Files found while walking a folder that arrived are reported as they are, without
        // waiting a call as fresh files do.
        const std::string inner = joined(relative, entry.path().filename().c_str());
        if (entry.is_directory(kindError) && !entry.is_symlink(kindError))
            watchTree(inner, found);
        else if (found)
            note(*found, inner);
    }
}

void KFileWatch::forgetTree(const std::string& relative) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        // Matches the folder and every folder below it by the relative paths in the map.
        if (it->second == relative || within(it->second, relative)) {
            inotify_rm_watch(fd_, it->first); // refused when the folder is gone already
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> KFileWatch::poll() {
    if (fd_ < 0)
        return {};
    // The files due now are taken out before reading, because takeFile refills appeared_ for the
    // next call; clear leaves the moved-from vector empty.
    const std::vector<std::string> due = std::move(appeared_);
    appeared_.clear();
    std::vector<std::string> changed;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: nothing more for now
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An event without a name is passed as "", which take ignores once its watch
            // bookkeeping is done.
            take(event->wd, event->mask, event->len > 0 ? event->name : "", changed);
        }
    }
    // What appeared by the last poll and is still there came first.
    std::vector<std::string> told;
    // Only files still fresh are told: one removed meanwhile was erased from fresh_ by takeFile.
    for (const std::string& path : due)
        if (fresh_.erase(path))
            told.push_back(path);
    for (const std::string& path : changed) {
        note(told, path);
        // Told now, it needs no word at the next poll.
        if (fresh_.erase(path))
            drop(appeared_, path);
    }
    return told;
}

void KFileWatch::take(int watch, uint32_t mask, const char* name, std::vector<std::string>& changed) {
    // Dropped events are reported as one "" entry, kept once by note however many overflows
    // arrive.
    if (mask & IN_Q_OVERFLOW) {
        note(changed, "");
        return;
    }
    auto folder = folders_.find(watch);
    if (folder == folders_.end())
        return;
    // The folder's watch has ended, and its number may be reused, so the mapping is removed.
    if (mask & (IN_DELETE_SELF | IN_IGNORED)) {
        folders_.erase(folder);
        return;
    }
    if (!name[0])
        return;
    const std::string path = joined(folder->second, name);
    if (mask & IN_ISDIR)
        takeFolder(mask, path, changed);
    else
        takeFile(mask, path, changed);
}

// A folder comes in filled (moved, or copied faster than its watch is set),
// so what it holds is taken as it is found.
void KFileWatch::takeFolder(uint32_t mask, const std::string& path, std::vector<std::string>& changed) {
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        watchTree(path, &changed);
    } else if (mask & (IN_MOVED_FROM | IN_DELETE)) {
        // Its watches would go on telling its changes under the old name.
        forgetTree(path);
        note(changed, path);
    }
}

void KFileWatch::takeFile(uint32_t mask, const std::string& path, std::vector<std::string>& changed) {
    // A created file says nothing until it is written or moved away, since its name may be a
    // temporary one.
    if (mask & IN_CREATE) {
        fresh_.insert(path);
    } else if (mask & IN_MOVED_TO) {
        fresh_.insert(path);
        note(appeared_, path);
    } else if (mask & IN_CLOSE_WRITE) {
        // A write to a fresh file waits one call in appeared_; a write to any other file is told
        // now.
        note(fresh_.count(path) ? appeared_ : changed, path);
    } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        // Removing a fresh file tells nothing, while removing any other file tells its own path.
        if (fresh_.erase(path))
            drop(appeared_, path); // a file aside that came and went
        else
            note(changed, path);
    }
}

} // namespace glint
