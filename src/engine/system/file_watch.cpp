/*
 * Watches a folder tree through a non-blocking inotify descriptor and reports changed files by
 * their path relative to the root. start opens the descriptor and walks the tree, giving each
 * folder a watch whose number maps to its relative path in folders_. poll drains every queued
 * event, turns watch number plus name into a path, and adds watches for folders that arrive. start
 * must come before poll, which returns nothing while the descriptor is closed.
 */
#include "engine/system/file_watch.h"

#include "engine/system/log.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace glint {

namespace {

// Events that mark a file as changed: written and closed, moved in or out, or removed.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// Folders also report new entries, so new subfolders can be watched, and their own removal, so
// their watch number can be forgotten.
constexpr uint32_t kFolderEvents = kFileEvents | IN_CREATE | IN_DELETE_SELF;

// The root is the empty relative path, so its entries get no leading slash: joined("", "a") is
// "a", joined("hall", "a") is "hall/a".
std::string joined(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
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
    watchTree("");
    return true;
}

void KFileWatch::watchTree(const std::string& relative) {
    std::string path = relative.empty() ? root_ : root_ + "/" + relative;
    int watch = inotify_add_watch(fd_, path.c_str(), kFolderEvents);
    if (watch < 0) {
        logMessage("System: cannot watch '%s' for changes (%s), WARNING", path.c_str(), std::strerror(errno));
        return;
    }
    folders_[watch] = relative;
    std::error_code error;
    // Passing error keeps a folder that cannot be listed from throwing; the loop then sees no
    // entries.
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        std::error_code kindError;
        // Symlinked folders are skipped, so a link cannot lead the walk in a circle or out of the
        // root.
        if (entry.is_directory(kindError) && !entry.is_symlink(kindError))
            watchTree(joined(relative, entry.path().filename().c_str()));
    }
}

std::vector<std::string> KFileWatch::poll() {
    std::vector<std::string> changed;
    if (fd_ < 0)
        return changed;
    auto note = [&changed](std::string path) {
        if (std::find(changed.begin(), changed.end(), path) == changed.end())
            changed.push_back(std::move(path));
    };
    // Events have variable length, each header followed by len bytes of name; the alignment lets
    // headers be read straight from the buffer.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break; // EAGAIN: nothing more for now
        // Each step advances by the header plus its name, and the guard stops before a header that
        // would run past the bytes read.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                note("");
                continue;
            }
            auto folder = folders_.find(event->wd);
            if (folder == folders_.end())
                continue;
            // The kernel ends a watch when its folder goes, and the number can be handed out again
            // later, so its mapping is dropped.
            if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) {
                folders_.erase(folder);
                continue;
            }
            // Events about the watched folder itself carry no name and say nothing about a file.
            if (event->len == 0 || !event->name[0])
                continue;
            std::string path = joined(folder->second, event->name);
            if (event->mask & IN_ISDIR) {
                // A folder made or moved in: watch it and what it holds.
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    watchTree(path);
                continue;
            }
            if (event->mask & kFileEvents)
                note(path);
        }
    }
    return changed;
}

} // namespace glint
