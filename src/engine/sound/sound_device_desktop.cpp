// The desktop's sound feed: a streaming thread refills the streams while
// SDL's audio thread mixes.
#include "sound_device.h"

#include "engine/system/thread.h"

#include <chrono>

namespace glint {

void KSoundStreaming::run() {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    KSoundDevice& device = soundDevice();
    while (!device.stopStreamer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serviceAll();
    }
}

void chooseSoundDriver() {}

void SDLCALL mixSoundPeriod(void* user, Uint8* stream, int length) {
    static_cast<KSoundDevice*>(user)->mixer.mix(reinterpret_cast<int16_t*>(stream), length / (kOutputChannels * 2));
}

void startSoundFeed(KSoundDevice& device) {
    device.stopStreamer = false;
    device.streamer = startThread(KSoundStreaming::run);
}

void stopSoundFeed(KSoundDevice& device) {
    if (device.streamer.joinable()) {
        device.stopStreamer = true;
        device.streamer.join();
    }
}

} // namespace glint
