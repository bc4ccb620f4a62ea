// The desktop's clip decoding: a fixed pool of worker threads, each taking
// the clip that most needs a frame for one decoding step at a time.
#include "theora_video_manager.h"

#include "engine/system/thread.h"

#include <algorithm>
#include <chrono>

namespace glint {

namespace {

// The work log keeps this many decisions for each clip but one.
constexpr size_t kWorkLogPerClip = 50;

void sleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// queuedTime is the seconds of ready frames at the clip's playback speed, workTime is the clip's
// share of the work log, and entitled is its share of the adjusted priorities.
struct Candidate {
    TheoraVideoClip* clip;
    float queuedTime, workTime, priority, entitled;
};

} // namespace

void TheoraThread::start(std::function<void()> body) {
    // The flag is set before the thread exists, so run's loop does not see it false and return at
    // once.
    running_ = true;
    thread_ = startThread(std::move(body));
}

void TheoraThread::join() {
    // run checks the flag each round, so the thread ends after its current step or sleep.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

TheoraWorkerThread::TheoraWorkerThread(TheoraVideoManager& manager) : manager_(manager) {
    start([this] { run(); });
}

void TheoraWorkerThread::run() {
    while (isRunning()) {
        TheoraVideoClip* clip = manager_.pickClipForWorker(this);
        if (!clip) {
            sleepOneMillisecond();
            continue;
        }
        bool decoded;
        {
            // Only the clip's mutex is held while decoding, so other workers can pick and decode
            // other clips meanwhile.
            std::lock_guard<std::mutex> hold(clip->threadAccessMutex());
            decoded = clip->decodeNextFrame();
        }
        // Clears the busy mark so the clip can be picked again and destroyClip can go on.
        manager_.finishStep(clip);
        if (!decoded)
            sleepOneMillisecond();
    }
}

void TheoraVideoManager::startDecoding() {
    for (int i = 0; i < kWorkerThreads; ++i)
        workers_.push_back(std::make_unique<TheoraWorkerThread>(*this));
}

// The workers keep the queues filled meanwhile.
void TheoraVideoManager::decodeBeforeTick(TheoraVideoClip&) {}

TheoraVideoClip* TheoraVideoManager::pickClipForWorker(TheoraWorkerThread* worker) {
    std::lock_guard<std::mutex> hold(workMutex_);
    std::vector<Candidate> candidates;
    // Running clips first; paused ones only when no running one needs work.
    for (int pass = 0; pass < 2 && candidates.empty(); ++pass) {
        for (auto& owned : clips_) {
            TheoraVideoClip* clip = owned.get();
            if (clip->assignedWorker || (pass == 0 && clip->timer().isPaused()) || clip->allFramesReady())
                continue;
            float ready = static_cast<float>(clip->readyFrames());
            float workTime = static_cast<float>(std::count(workLog_.begin(), workLog_.end(), clip));
            // Example: 2 ready frames at 25 fps and speed 1 give 2 / 25 = 0.08 s queued.
            candidates.push_back({clip, ready / (clip->fps() * clip->timer().getSpeed()), workTime,
                                  clip->priority(), 0});
        }
    }
    if (candidates.empty())
        return nullptr;
    float workSum = 0, longestQueue = 0, prioritySum = 0;
    for (const Candidate& c : candidates) {
        workSum += c.workTime;
        longestQueue = std::max(longestQueue, c.queuedTime);
    }
    // An all-zero log share would divide by zero; dividing by 1 leaves every workTime at 0.
    if (workSum == 0)
        workSum = 1;
    if (longestQueue == 0)
        longestQueue = 1;
    for (Candidate& c : candidates) {
        c.workTime /= workSum;
        // The clip with the longest queue keeps half its priority and one with an empty queue
        // keeps all of it; for example, priority 1 at the longest queue becomes 1 × (1 − 0.5) =
        // 0.5.
        c.priority *= 1 - (c.queuedTime / longestQueue) * 0.5f;
        prioritySum += c.priority;
    }
    Candidate* chosen = nullptr;
    float best = -1;
    for (Candidate& c : candidates) {
        c.entitled = prioritySum > 0 ? c.priority / prioritySum : 0;
        // Picks the clip furthest below its entitled share. Example: entitled 0.67 and 0.33 with
        // work shares 0.8 and 0.2 give −0.13 and 0.13, so the second clip wins.
        if (c.entitled - c.workTime > best) {
            best = c.entitled - c.workTime;
            chosen = &c;
        }
    }
    if (!chosen)
        return nullptr;
    chosen->clip->assignedWorker = worker;
    // With a single clip nothing is logged. With 3 clips the log keeps (3 − 1) × 50 = 100 entries.
    if (clips_.size() > 1) {
        workLog_.push_front(chosen->clip);
        while (workLog_.size() > (clips_.size() - 1) * kWorkLogPerClip)
            workLog_.pop_back();
    }
    return chosen->clip;
}

void TheoraVideoManager::finishStep(TheoraVideoClip* clip) {
    std::lock_guard<std::mutex> hold(workMutex_);
    clip->assignedWorker = nullptr;
}

} // namespace glint
