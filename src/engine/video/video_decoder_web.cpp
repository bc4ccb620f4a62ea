// The video decoder in a page, which has no thread for it: update decodes
// on the spot, up to the frame due now, so that a page shows the frame a
// headless desktop run would, however slow the decoding.
#include "video.h"

namespace glint {

bool KVideo::startDecoder() {
    decoding_ = true;
    return true;
}

void KVideo::stopDecoder() { decoding_ = false; }

void KVideo::awaitDecoderLocked(std::unique_lock<std::mutex>& lock, bool) {
    while (!dueFrameKnownLocked() && decoderHasWorkLocked())
        decodeStepLocked(lock);
}

} // namespace glint
