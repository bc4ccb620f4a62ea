// The clip player's bookkeeping, the same on every platform; who decodes the
// clips ahead is the platform driver's (theora_video_manager_desktop.cpp,
// theora_video_manager_web.cpp).
#include "theora_video_manager.h"

#include "theora_clip_decoder.h"
#include "theora_log.h"

#include <algorithm>
#include <chrono>

namespace glint {

namespace {

// The manager that current() returns. The constructor sets it, and the destructor clears it only
// while it still points at that manager, so destroying an older manager leaves a newer one in
// place.
std::atomic<TheoraVideoManager*> currentManager{nullptr};

} // namespace

TheoraVideoManager* TheoraVideoManager::current() { return currentManager; }

TheoraVideoManager::TheoraVideoManager() {
    currentManager = this;
    theoraLog("Initializing Theora Playback Library (1.1)\n"
              "  - libtheora version: Xiph.Org libtheora 1.2.0alpha 20100924 (Ptalarbvorm)\n"
              "  - libvorbis version: Xiph.Org libVorbis 1.3.4\n"
              "------------------------------------");
    // This comes last, after the banner: on the desktop the workers start calling
    // pickClipForWorker at once and find clips_ empty until createClip adds one.
    startDecoding();
}

TheoraVideoManager::~TheoraVideoManager() {
    // Workers go first: each worker's destructor joins its thread, so no decoding step is still
    // running on a clip when clips_ deletes them.
    workers_.clear();
    clips_.clear();
    workLog_.clear();
    TheoraVideoManager* self = this;
    currentManager.compare_exchange_strong(self, nullptr);
}

TheoraVideoClip* TheoraVideoManager::createClip(std::unique_ptr<TheoraDataSource> source) {
    std::lock_guard<std::mutex> hold(workMutex_);
    theoraLog("Creating video from data source: " + source->describe() + " [" + std::to_string(kPrecachedFrames) +
              " precached frames].");
    auto clip = std::make_unique<TheoraVideoClip_Theora>(std::move(source), kPrecachedFrames);
    try {
        // On a TheoraGenericException the clip, never added to clips_, is deleted as clip goes out
        // of scope.
        clip->load();
    } catch (const TheoraGenericException& error) {
        theoraLog(std::string(TheoraGenericException::type()) + ": " + error.message);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> decoding(clip->threadAccessMutex());
        // The first frame is decoded under the clip's own mutex, as decodeNextFrame requires; its
        // result is ignored.
        clip->decodeNextFrame();
    }
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

// Where no worker runs (a page), no clip is ever busy and it goes at once.
void TheoraVideoManager::destroyClip(TheoraVideoClip* clip) {
    theoraLog("Destroying video clip: " + clip->name());
    bool waited = false;
    for (;;) {
        // The busy mark is checked and the clip erased under one hold of workMutex_, so
        // pickClipForWorker cannot hand the clip to a worker in between. The lock is dropped for
        // each 1 ms sleep so the worker's finishStep can clear the mark.
        std::unique_lock<std::mutex> lock(workMutex_);
        if (!clip->assignedWorker) {
            if (waited)
                theoraLog(" - WorkerThread done, destroying...");
            workLog_.erase(std::remove(workLog_.begin(), workLog_.end(), clip), workLog_.end());
            auto owned = std::find_if(clips_.begin(), clips_.end(), [clip](const auto& c) { return c.get() == clip; });
            if (owned != clips_.end())
                clips_.erase(owned);
            return;
        }
        if (!waited)
            theoraLog(" - Waiting for WorkerThread to finish decoding in order to destroy");
        waited = true;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The clocks are the main thread's; the workers only read them.
void TheoraVideoManager::updateClips() {
    // A copy of the pointers lets the ticks run without workMutex_, so workers keep picking clips
    // meanwhile.
    std::vector<TheoraVideoClip*> clips;
    {
        std::lock_guard<std::mutex> hold(workMutex_);
        for (auto& clip : clips_)
            clips.push_back(clip.get());
    }
    for (TheoraVideoClip* clip : clips) {
        decodeBeforeTick(*clip);
        clip->update(0.01f);
    }
}

size_t TheoraVideoManager::clipCount() {
    std::lock_guard<std::mutex> hold(workMutex_);
    return clips_.size();
}

size_t TheoraVideoManager::workLogEntries(const TheoraVideoClip* clip) {
    std::lock_guard<std::mutex> hold(workMutex_);
    return static_cast<size_t>(std::count(workLog_.begin(), workLog_.end(), clip));
}

} // namespace glint
