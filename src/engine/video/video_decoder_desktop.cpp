// The video decoder on a thread of its own, one frame ahead of the clock.
#include "engine/system/thread.h"
#include "video.h"

#include <system_error>

namespace glint {

// startThread throws std::system_error when no thread can be made; decoding_ then stays false, so
// isOpen reports the video closed.
bool KVideo::startDecoder() {
    try {
        thread_ = startThread([this] { decodeLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    decoding_ = true;
    return true;
}

// stop_ is set under the lock so decodeLoop's wait predicate sees it, and join blocks until the
// loop returns; with no thread running only decoding_ is cleared.
void KVideo::stopDecoder() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(videoLock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    decoding_ = false;
}

// The lock is held throughout and released only while waiting; decodeStepLocked receives the lock
// itself.
void KVideo::decodeLoop() {
    std::unique_lock<std::mutex> lock(videoLock_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || decoderHasWorkLocked(); });
        if (stop_)
            return;
        decodeStepLocked(lock);
    }
}

// Without awaited the main thread never blocks here and shows whatever is ready.
void KVideo::awaitDecoderLocked(std::unique_lock<std::mutex>& lock, bool awaited) {
    if (awaited)
        changed_.wait(lock, [this] { return dueFrameKnownLocked(); });
}

} // namespace glint
