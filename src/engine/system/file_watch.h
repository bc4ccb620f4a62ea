// Changes under a folder as the kernel reports them (inotify): the
// descriptor never blocks and is read by whoever polls it, once a frame, so
// no thread waits on it.
#pragma once

#include <string>
#include <unordered_map>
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
    // When the kernel dropped events for want of room, the one entry "" says
    // that anything may have changed.
    std::vector<std::string> poll();

private:
    void watchTree(const std::string& relative);

    int fd_ = -1;
    std::string root_;
    std::unordered_map<int, std::string> folders_; // watch -> folder relative to the root ("" for the root)
};

} // namespace glint
