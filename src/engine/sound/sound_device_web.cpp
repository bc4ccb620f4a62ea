// The sound output in a page: SDL's browser audio, whose callback runs on
// the page's one thread between frames. Streams are refilled right before
// each mix, as the streaming thread would have done by then.
#include "sound_device.h"

#include "sound_object.h"
#include "engine/system/log.h"

#include <cstdlib>

namespace glint {

namespace {

constexpr Uint16 kDevicePeriodFrames = 1024;

void SDLCALL mixCallback(void* user, Uint8* stream, int length) {
    auto* device = static_cast<KSoundDevice*>(user);
    KSoundStreaming::serviceAll();
    device->mixer.mix(reinterpret_cast<int16_t*>(stream), length / (kOutputChannels * 2));
    if (device->capture) {
        std::fwrite(stream, 1, static_cast<size_t>(length), device->capture);
        std::fflush(device->capture);
    }
}

// Tests hear what the page plays: every mixed buffer, as it is handed over.
void openCapture(KSoundDevice& device) {
    const char* path = std::getenv("GLINT_SOUND_CAPTURE");
    if (!path || !*path)
        return;
    device.capture = std::fopen(path, "ab");
    if (device.capture)
        logMessage("Sound: capture at %d Hz", kOutputRate);
    else
        logMessage("Sound: cannot capture into %s, WARNING", path);
}

} // namespace

// A page plays in real time and its capture is what the browser is handed.
void advanceSoundCapture(double) {}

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
    // The browser's audio is the one output that needs no thread of its
    // own; a headless run's silent driver would.
    setenv("SDL_AUDIODRIVER", "emscripten", 1);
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
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.id == 0) {
        logMessage("Sound: CreateSoundBuffer (primary) returned %s, ERROR", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    openCapture(device);
    SDL_PauseAudioDevice(device.id, 0);
    logMessage("Sound: primary buffer started");
    device.available = true;
    return true;
}

void closeSoundDevice() {
    KSoundDevice& device = soundDevice();
    if (device.available) {
        SDL_CloseAudioDevice(device.id);
        device.id = 0;
        logMessage("Sound: primary buffer released");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        logMessage("Sound: DirectSound released");
    }
    if (device.capture)
        std::fclose(device.capture);
    device.capture = nullptr;
    device.scratch.release();
    device.available = false;
    device.initialized = false;
    device.paused = false;
}

void soundShutdown() {
    KSoundDevice& device = soundDevice();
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
