// The clip decoding in a page, which has no threads for workers: each game
// tick first decodes every clip's queue full, then moves the clocks on, so
// that a clip has its frames ready as the workers would have had them.
#include "theora_video_manager.h"

namespace glint {

void TheoraVideoManager::startDecoding() {}

void TheoraVideoManager::decodeBeforeTick(TheoraVideoClip& clip) {
    std::lock_guard<std::mutex> hold(clip.threadAccessMutex());
    while (!clip.allFramesReady() && clip.decodeNextFrame()) {
    }
}

} // namespace glint
