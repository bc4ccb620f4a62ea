// Changes under a folder as the kernel reports them (inotify): the
// descriptor never blocks and is read by whoever polls it, once a frame, so
// no thread waits on it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace glint {

class KFileWatch {
public:
    KFileWatch() = default;
    ~KFileWatch();
    KFileWatch(const KFileWatch&) = delete;
    KFileWatch& operator=(const KFileWatch&) = delete;

    // Watches root and every folder below it, also those made later. False
    // (logged) when the kernel refuses; a folder it cannot watch is logged
    // and left out.
    bool start(const std::string& root);
    bool watching() const { return fd_ >= 0; }
    // The files written, moved in or removed since the last call, relative
    // to the root ("hall/hall.script"), each once, in the order first seen.
    // A folder made or moved in tells the files it holds; one moved away or
    // removed is named itself. A file that appears is told one call later,
    // and not at all when it is gone by then: editors write a file aside
    // and rename it over the one they save, and only that one changed.
    // When the kernel dropped events for want of room, the one entry ""
    // says that anything may have changed.
    std::vector<std::string> poll();

private:
    void take(int watch, uint32_t mask, const char* name, std::vector<std::string>& changed);
    void takeFolder(uint32_t mask, const std::string& path, std::vector<std::string>& changed);
    void takeFile(uint32_t mask, const std::string& path, std::vector<std::string>& changed);
    // Watches the folder and those below it; the files they hold go to
    // found when it is given.
    void watchTree(const std::string& relative, std::vector<std::string>* found);
    // A folder that went away: its watches and those below it end.
    void forgetTree(const std::string& relative);

    int fd_ = -1;
    std::string root_;
    std::unordered_map<int, std::string> folders_; // watch -> folder relative to the root ("" for the root)
    std::unordered_set<std::string> fresh_;        // files that appeared and were not told yet
    std::vector<std::string> appeared_;            // ... of them, those written: told at the next poll
};

} // namespace glint
