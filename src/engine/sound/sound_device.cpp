#include "sound_device.h"

#include "sound_object.h"
#include "engine/system/log.h"
#include "engine/system/thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace glint {

namespace {

// About 23 ms a period: the streaming refill stays far ahead of it.
constexpr Uint16 kDevicePeriodFrames = 1024;

void SDLCALL mixCallback(void* user, Uint8* stream, int length) {
    static_cast<KSoundDevice*>(user)->mixer.mix(reinterpret_cast<int16_t*>(stream),
                                                length / (kOutputChannels * 2));
}

// Tests hear the mix at the game's pace (GLINT_SOUND_CAPTURE): no device
// plays it and no thread refills the streams; advanceSoundCapture mixes
// each frame's time into the file, so that a slow machine takes longer to
// write the same samples instead of missing some.
bool openCapture(KSoundDevice& device, const char* path) {
    device.capture = std::fopen(path, "ab");
    if (!device.capture) {
        logMessage("Sound: cannot capture into %s, ERROR", path);
        return false;
    }
    logMessage("Sound: DirectSound initialized");
    logMessage("Sound: capture at %d Hz", kOutputRate);
    logMessage("Sound: primary buffer started");
    device.captureDue = 0;
    device.available = true;
    return true;
}

} // namespace

void advanceSoundCapture(double ms) {
    KSoundDevice& device = soundDevice();
    if (!device.capture || ms <= 0)
        return;
    device.captureDue += ms * kOutputRate / 1000;
    int frames = static_cast<int>(device.captureDue);
    device.captureDue -= frames;
    int16_t period[kDevicePeriodFrames * kOutputChannels];
    while (frames > 0) {
        int count = std::min<int>(frames, kDevicePeriodFrames);
        // As the streaming thread would have by then on a real device.
        KSoundStreaming::serviceAll();
        device.mixer.mix(period, count);
        std::fwrite(period, sizeof period[0], static_cast<size_t>(count) * kOutputChannels, device.capture);
        frames -= count;
    }
    std::fflush(device.capture);
}

void KSoundStreaming::run() {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
    KSoundDevice& device = soundDevice();
    while (!device.stopStreamer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        serviceAll();
    }
}

KSoundDevice& soundDevice() {
    static KSoundDevice device;
    return device;
}

KSoundMixer& soundMixer() { return soundDevice().mixer; }

bool openSoundDevice() {
    KSoundDevice& device = soundDevice();
    if (device.initialized)
        return device.available;
    device.initialized = true;
    const char* capture = std::getenv("GLINT_SOUND_CAPTURE");
    if (capture && *capture)
        return openCapture(device, capture);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logMessage("Sound: DirectSoundCreate returned %s, ERROR", SDL_GetError());
        return false;
    }
    logMessage("Sound: DirectSound initialized");
    SDL_AudioSpec want{}, have{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16LSB;
    want.channels = kOutputChannels;
    want.samples = kDevicePeriodFrames;
    want.callback = mixCallback;
    want.userdata = &device;
    // No changes allowed: SDL converts to whatever the hardware takes.
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.id == 0) {
        logMessage("Sound: CreateSoundBuffer (primary) returned %s, ERROR", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device.id, 0);
    logMessage("Sound: primary buffer started");
    device.available = true;
    device.stopStreamer = false;
    device.streamer = startThread(KSoundStreaming::run);
    return true;
}

void closeSoundDevice() {
    KSoundDevice& device = soundDevice();
    if (device.capture) {
        std::fclose(device.capture);
        device.capture = nullptr;
        logMessage("Sound: primary buffer released");
        logMessage("Sound: DirectSound released");
    } else if (device.available) {
        SDL_CloseAudioDevice(device.id);
        device.id = 0;
        logMessage("Sound: primary buffer released");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        logMessage("Sound: DirectSound released");
    }
    device.scratch.release();
    device.available = false;
    device.initialized = false;
    device.paused = false;
}

void soundShutdown() {
    KSoundDevice& device = soundDevice();
    if (device.streamer.joinable()) {
        device.stopStreamer = true;
        device.streamer.join();
    }
    // The owners of the objects still destroy them; what they hold goes now.
    {
        std::lock_guard<std::recursive_mutex> hold(device.soundLock);
        std::vector<KSoundObject*> remaining;
        remaining.swap(device.sounds);
        remaining.insert(remaining.end(), device.streams.begin(), device.streams.end());
        device.streams.clear();
        for (KSoundObject* sound : remaining) {
            sound->linked_ = false;
            sound->inStreamList_ = false;
            sound->detach();
        }
    }
    closeSoundDevice();
}

} // namespace glint
