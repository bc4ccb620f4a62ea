// The sound output that every platform opens and closes alike; how its mix
// is fed is the platform driver's (sound_device_desktop.cpp,
// sound_device_web.cpp).
#include "sound_device.h"

#include "engine/system/log.h"
#include "sound_object.h"

namespace glint {

namespace {

// About 23 ms a period: the streaming refill stays far ahead of it.
constexpr Uint16 kDevicePeriodFrames = 1024;

} // namespace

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
    if (openSoundCapture(device))
        return device.available;
    chooseSoundDriver();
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
    want.callback = mixSoundPeriod;
    want.userdata = &device;
    // No changes allowed: SDL converts to whatever the hardware takes.
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.id == 0) {
        logMessage("Sound: CreateSoundBuffer (primary) returned %s, ERROR", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    startSoundFeed(device);
    SDL_PauseAudioDevice(device.id, 0);
    logMessage("Sound: primary buffer started");
    device.available = true;
    return true;
}

void closeSoundDevice() {
    KSoundDevice& device = soundDevice();
    if (device.available) {
        bool played = device.id != 0; // a capture for tests opened no device
        if (played)
            SDL_CloseAudioDevice(device.id);
        device.id = 0;
        logMessage("Sound: primary buffer released");
        if (played)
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
    stopSoundFeed(device);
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
