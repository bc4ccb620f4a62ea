// The clip player in a page, which has no threads for workers: each game
// tick first decodes every clip's queue full, then moves the clocks on, so
// that a clip has its frames ready as the workers would have had them.
#include "theora_video_manager.h"

#include "theora_clip_decoder.h"
#include "theora_log.h"

#include <algorithm>

namespace glint {

namespace {

TheoraVideoManager* currentManager = nullptr;

void decodeAhead(TheoraVideoClip& clip) {
    std::lock_guard<std::mutex> hold(clip.threadAccessMutex());
    while (!clip.allFramesReady() && clip.decodeNextFrame()) {
    }
}

} // namespace

TheoraVideoManager* TheoraVideoManager::current() { return currentManager; }

TheoraVideoManager::TheoraVideoManager() {
    currentManager = this;
    theoraLog("Initializing Theora Playback Library (1.1)\n"
              "  - libtheora version: Xiph.Org libtheora 1.2.0alpha 20100924 (Ptalarbvorm)\n"
              "  - libvorbis version: Xiph.Org libVorbis 1.3.4\n"
              "------------------------------------");
}

TheoraVideoManager::~TheoraVideoManager() {
    clips_.clear();
    if (currentManager == this)
        currentManager = nullptr;
}

TheoraVideoClip* TheoraVideoManager::createClip(std::unique_ptr<TheoraDataSource> source) {
    theoraLog("Creating video from data source: " + source->describe() + " [" + std::to_string(kPrecachedFrames) +
              " precached frames].");
    auto clip = std::make_unique<TheoraVideoClip_Theora>(std::move(source), kPrecachedFrames);
    try {
        clip->load();
    } catch (const TheoraGenericException& error) {
        theoraLog(std::string(TheoraGenericException::type()) + ": " + error.message);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> decoding(clip->threadAccessMutex());
        clip->decodeNextFrame();
    }
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

// No worker can be decoding it: the clip goes at once.
void TheoraVideoManager::destroyClip(TheoraVideoClip* clip) {
    theoraLog("Destroying video clip: " + clip->name());
    auto owned = std::find_if(clips_.begin(), clips_.end(), [clip](const auto& c) { return c.get() == clip; });
    if (owned != clips_.end())
        clips_.erase(owned);
}

void TheoraVideoManager::updateClips() {
    for (auto& clip : clips_) {
        decodeAhead(*clip);
        clip->update(0.01f);
    }
}

size_t TheoraVideoManager::clipCount() { return clips_.size(); }

size_t TheoraVideoManager::workLogEntries(const TheoraVideoClip*) { return 0; }

} // namespace glint
