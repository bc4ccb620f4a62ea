// The desktop's sound feed: a streaming thread refills the streams while
// SDL's audio thread mixes. Tests may capture the mix instead
// (GLINT_SOUND_CAPTURE): no device plays it and no thread refills the
// streams; each frame mixes its game time into the file, so that a slow
// machine takes longer to write the same samples instead of missing some.
#include "sound_device.h"
#include "sound_object.h"

#include "engine/system/log.h"
#include "engine/system/thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace glint {

namespace {

constexpr int kCapturePeriodFrames = 1024;

} // namespace

void KSoundStreaming::run() {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    KSoundDevice& device = soundDevice();
    while (!device.stopStreamer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serviceAll();
    }
}

void chooseSoundDriver() {}

bool openSoundCapture(KSoundDevice& device) {
    const char* path = std::getenv("GLINT_SOUND_CAPTURE");
    if (!path || !*path)
        return false;
    device.capture = std::fopen(path, "ab");
    if (!device.capture) {
        logMessage("Sound: cannot capture into %s, ERROR", path);
        return true;
    }
    logMessage("Sound: DirectSound initialized");
    logMessage("Sound: capture at %d Hz", kOutputRate);
    logMessage("Sound: primary buffer started");
    device.captureDue = 0;
    device.available = true;
    return true;
}

void advanceSoundCapture(double ms) {
    KSoundDevice& device = soundDevice();
    if (!device.capture || ms <= 0)
        return;
    device.captureDue += ms * kOutputRate / 1000;
    int frames = static_cast<int>(device.captureDue);
    device.captureDue -= frames;
    int16_t period[kCapturePeriodFrames * kOutputChannels];
    while (frames > 0) {
        int count = std::min(frames, kCapturePeriodFrames);
        // As the streaming thread would have by then on a real device.
        KSoundStreaming::serviceAll();
        device.mixer.mix(period, count);
        std::fwrite(period, sizeof period[0], static_cast<size_t>(count) * kOutputChannels, device.capture);
        frames -= count;
    }
    std::fflush(device.capture);
}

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
    if (device.capture)
        std::fclose(device.capture);
    device.capture = nullptr;
}

} // namespace glint
