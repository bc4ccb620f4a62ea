/*
 * Plays one Theora video file into a texture while a separate decoder thread fills the frames.
 * open checks the extension, reads the headers through start, sizes two pixel buffers and starts
 * the decoder. From then on the buffer indices move under videoLock_ from freeFrames_ to
 * readyFrames_ (decodeStepLocked), and back to free again (update, after it uploads the front
 * buffer once that frame's time has come). A frame's time is its pass times the duration plus its
 * time within the pass, and it is compared against a clock that advanceClock moves. restart only
 * sets a flag, and the decoder's next step acts on it.
 */
#include "video.h"

#include "engine/system/log.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace glint {

namespace {

std::atomic<bool> framesAwaited{false};

// Only text is lowered, so the suffix must be given in lower case: "Clip.OGV" matches ".ogv".
bool endsWithIgnoringCase(const char* text, const char* suffix) {
    size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
    if (length < suffixLength)
        return false;
    for (size_t i = 0; i < suffixLength; ++i) {
        // The cast keeps tolower away from negative char values, which it does not accept.
        if (std::tolower(static_cast<unsigned char>(text[length - suffixLength + i])) != suffix[i])
            return false;
    }
    return true;
}

bool hasVideoExtension(const char* path) {
    return endsWithIgnoringCase(path, ".ogv") || endsWithIgnoringCase(path, ".ogg");
}

void logUnshowable(const char* path, const th_info& info) {
    logMessage("KVideo: %s: picture %ux%u in a frame of %ux%u at %u/%u frames per second cannot be shown, ERROR",
               path, info.pic_width, info.pic_height, info.frame_width, info.frame_height, info.fps_numerator,
               info.fps_denominator);
}

} // namespace

void KVideo::setFramesAwaited(bool awaited) { framesAwaited = awaited; }

KVideo::~KVideo() { close(); }

bool KVideo::open(const char* path, bool preload, bool loop, bool stackedAlpha, bool colorAlpha) {
    // Closing first lets an open video be reopened from a clean state.
    close();
    if (!path || !hasVideoExtension(path)) {
        logMessage("KVideo: %s: not an .ogv or .ogg file, ERROR", path ? path : "");
        return false;
    }
    loop_ = loop;
    if (!start(path, preload)) {
        close();
        return false;
    }
    layout_ = videoFrameLayout(stream_->info(), stackedAlpha, colorAlpha);
    if (layout_.width == 0 || layout_.height == 0) {
        logUnshowable(path, stream_->info());
        close();
        return false;
    }
    duration_ = stream_->scanDuration();
    // Casting before multiplying keeps width × height from overflowing 32 bits; every buffer
    // starts zeroed.
    for (FrameBuffer& buffer : frames_)
        buffer.pixels.assign(static_cast<size_t>(layout_.width) * layout_.height, 0);
    texture_ = std::make_unique<KTexture>();
    texture_->filter = GL_LINEAR;
    texture_->info = KImageInfo{layout_.width, layout_.height, static_cast<uint8_t>(layout_.hasAlpha()), 1};
    // Both buffers start free, so the decoder runs at most two frames ahead.
    freeFrames_ = {0, 1};
    readyFrames_.clear();
    if (!startDecoder()) {
        logMessage("KVideo: %s: cannot start the decoding thread, ERROR", path);
        close();
        return false;
    }
    return true;
}

// The file and its Theora headers, with the warnings about what the
// conversion does not know.
bool KVideo::start(const char* path, bool preload) {
    if (!source_.open(path, preload)) {
        logMessage("KVideo: %s: cannot open file, ERROR", path);
        return false;
    }
    stream_ = std::make_unique<KTheoraStream>(source_);
    switch (stream_->readHeaders()) {
    case KTheoraHeaders::Ok: break;
    case KTheoraHeaders::NoVideo: logMessage("KVideo: %s: no video stream found, WARNING", path); return false;
    case KTheoraHeaders::Corrupt:
        logMessage("KVideo: %s: error parsing Theora stream headers; corrupt stream?", path);
        return false;
    case KTheoraHeaders::EndOfFile:
        logMessage("KVideo: %s: end of file while searching for codec headers, ERROR", path);
        return false;
    case KTheoraHeaders::Unsupported: logUnshowable(path, stream_->info()); return false;
    }
    const th_info& info = stream_->info();
    if (info.pixel_fmt != TH_PF_420 && info.pixel_fmt != TH_PF_422 && info.pixel_fmt != TH_PF_444)
        logMessage("KVideo: %s: chroma sampling unknown, WARNING", path);
    bool cropped = info.pic_width != info.frame_width || info.pic_height != info.frame_height;
    // The colorspace warning is given only for a picture cropped from its frame.
    if (cropped && info.colorspace > 2)
        logMessage("KVideo: %s: encoder specified unknown colorspace (%d), WARNING", path,
                   static_cast<int>(info.colorspace));
    return true;
}

void KVideo::close() {
    // The decoder stops before anything it uses is freed.
    stopDecoder();
    stream_.reset();
    source_.close();
    texture_.reset();
    for (FrameBuffer& buffer : frames_)
        buffer = FrameBuffer{};
    freeFrames_.clear();
    readyFrames_.clear();
    clock_ = duration_ = 0;
    loopCount_ = 0;
    decodedThisPass_ = false;
    playing_ = paused_ = restartRequested_ = finished_ = done_ = stop_ = false;
    currentFrame_ = -1;
    hasFrame_ = false;
}

// One step of the decoder: a restart asked for, or the next frame into a
// free buffer (there must be one unless a restart is asked for).
void KVideo::decodeStepLocked(std::unique_lock<std::mutex>& lock) {
    if (restartRequested_) {
        restartRequested_ = false;
        rewindLocked();
        changed_.notify_all();
        return;
    }
    // decoderHasWorkLocked holds that a buffer is free whenever no restart is pending.
    int index = freeFrames_.front();
    freeFrames_.pop_front();
    // The lock is dropped for the decode so the main thread can move the clock and show frames
    // meanwhile. The buffer is in neither list, so nothing else touches it.
    lock.unlock();
    bool decoded = decodeInto(frames_[index]);
    lock.lock();
    if (decoded) {
        readyFrames_.push_back(index);
    } else {
        // finished_ keeps decoderHasWorkLocked false until a rewind clears it.
        freeFrames_.push_front(index);
        finished_ = true;
    }
    changed_.notify_all();
}

bool KVideo::decoderHasWorkLocked() const { return restartRequested_ || (!finished_ && !freeFrames_.empty()); }

// The next frame into buffer, going round again at the end of a looping
// video; false at the end of one that does not loop. A pass without a
// single frame ends a loop too, which would otherwise spin for ever.
bool KVideo::decodeInto(FrameBuffer& buffer) {
    KTheoraPicture picture;
    for (;;) {
        if (stream_->decodeFrame(picture)) {
            decodedThisPass_ = true;
            convertVideoPicture(stream_->info(), picture.planes, layout_, buffer.pixels.data());
            buffer.baseTime = picture.startTime;
            buffer.frame = picture.frame;
            buffer.pass = loopCount_;
            return true;
        }
        if (!loop_ || !decodedThisPass_)
            return false;
        stream_->rewind();
        decodedThisPass_ = false;
        // The next frames carry the next pass, so their times follow on after the duration: a pass
        // 1 frame at 0.5 s with duration 10 is due at 10.5.
        ++loopCount_;
    }
}

// Buffers out of both lists are in the main thread's hands (being
// uploaded) and come back by themselves.
void KVideo::rewindLocked() {
    stream_->rewind();
    loopCount_ = 0;
    decodedThisPass_ = false;
    // done_ is cleared too, so isDone is false again after a restart.
    finished_ = done_ = false;
    clock_ = 0;
    while (!readyFrames_.empty()) {
        freeFrames_.push_back(readyFrames_.front());
        readyFrames_.pop_front();
    }
}

double KVideo::presentationTime(int index) const { return frames_[index].pass * duration_ + frames_[index].baseTime; }

void KVideo::freeFrameLocked(int index) {
    freeFrames_.push_back(index);
    changed_.notify_all();
}

// Late frames make way for the newest one that is due.
void KVideo::dropLateFramesLocked() {
    // Example: ready frames are due at 1.00 and 1.04 with clockNow() at 1.05. The second is
    // already late, so the first goes back to freeFrames_. At least one frame always stays.
    while (readyFrames_.size() > 1 && presentationTime(readyFrames_[1]) < clockNow()) {
        freeFrameLocked(readyFrames_.front());
        readyFrames_.pop_front();
    }
}

// Whether the frame due now is among the ready ones (or there will be no
// later one): a ready frame not yet due, or the end of the video.
bool KVideo::dueFrameKnownLocked() {
    if (stop_)
        return true;
    // A pending restart will empty readyFrames_, so what is there now tells nothing.
    if (restartRequested_)
        return false;
    dropLateFramesLocked();
    // If the last ready frame is not yet past, every frame due up to now is already decoded.
    return finished_ || (!readyFrames_.empty() && presentationTime(readyFrames_.back()) >= clockNow());
}

void KVideo::update(bool upload) {
    if (!isOpen())
        return;
    std::unique_lock<std::mutex> lock(videoLock_);
    awaitDecoderLocked(lock, framesAwaited);
    if (restartRequested_)
        return;
    if (readyFrames_.empty()) {
        // done_ is set only once the decoder has finished and no ready frame is left.
        if (finished_)
            done_ = true;
        return;
    }
    dropLateFramesLocked();
    int index = readyFrames_.front();
    // The front frame is shown only once its time is strictly before the clock; with upload false
    // it stays queued.
    if (!upload || !(presentationTime(index) < clockNow()))
        return;
    // Out of both lists, the buffer cannot be refilled by the decoder or moved by a rewind while
    // it is uploaded unlocked.
    readyFrames_.pop_front();
    currentFrame_ = frames_[index].frame;
    lock.unlock();
    const FrameBuffer& shown = frames_[index];
    texture_->createFromPixels(shown.pixels.data(), layout_.width, layout_.height, layout_.textureSize,
                               layout_.textureSize, layout_.hasAlpha());
    hasFrame_ = true;
    lock.lock();
    // The buffer goes back to free only after the upload, which also wakes whoever waits on
    // changed_.
    freeFrameLocked(index);
}

void KVideo::resume() {
    std::lock_guard<std::mutex> hold(videoLock_);
    paused_ = false;
    // resume also marks the video as playing; pause leaves playing_ set.
    playing_ = true;
}

void KVideo::pause() {
    std::lock_guard<std::mutex> hold(videoLock_);
    paused_ = true;
}

void KVideo::restart() {
    {
        std::lock_guard<std::mutex> hold(videoLock_);
        restartRequested_ = true;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    changed_.notify_all();
}

void KVideo::advanceClock(double seconds) {
    std::lock_guard<std::mutex> hold(videoLock_);
    clock_ += seconds;
}

bool KVideo::frame(KMovieFrame& frame) const {
    if (!hasFrame_)
        return false;
    frame = {texture_.get(), 0, 0, static_cast<float>(layout_.width), static_cast<float>(layout_.height)};
    return true;
}

bool KVideo::isDone() const {
    std::lock_guard<std::mutex> hold(videoLock_);
    return done_;
}

bool KVideo::isPaused() const {
    std::lock_guard<std::mutex> hold(videoLock_);
    return paused_;
}

int64_t KVideo::currentFrame() const {
    std::lock_guard<std::mutex> hold(videoLock_);
    return currentFrame_;
}

} // namespace glint
