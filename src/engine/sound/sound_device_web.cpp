// The sound output in a page: SDL's browser audio, whose callback runs on
// the page's one thread between frames. Streams are refilled right before
// each mix, as the streaming thread would have done by then.
#include "sound_device.h"
#include "sound_object.h"

#include "engine/system/log.h"

#include <cstdlib>

namespace glint {

// The browser's audio is the one output that needs no thread of its own; a
// headless run's silent driver would.
void chooseSoundDriver() { setenv("SDL_AUDIODRIVER", "emscripten", 1); }

// A page plays in real time; its capture is what the browser is handed.
bool openSoundCapture(KSoundDevice&) { return false; }
void advanceSoundCapture(double) {}

void SDLCALL mixSoundPeriod(void* user, Uint8* stream, int length) {
    auto* device = static_cast<KSoundDevice*>(user);
    KSoundStreaming::serviceAll();
    device->mixer.mix(reinterpret_cast<int16_t*>(stream), length / (kOutputChannels * 2));
    if (device->capture) {
        std::fwrite(stream, 1, static_cast<size_t>(length), device->capture);
        std::fflush(device->capture);
    }
}

// Tests hear what the page plays: every mixed buffer, as it is handed over.
void startSoundFeed(KSoundDevice& device) {
    const char* path = std::getenv("GLINT_SOUND_CAPTURE");
    if (!path || !*path)
        return;
    device.capture = std::fopen(path, "ab");
    if (device.capture)
        logMessage("Sound: capture at %d Hz", kOutputRate);
    else
        logMessage("Sound: cannot capture into %s, WARNING", path);
}

void stopSoundFeed(KSoundDevice& device) {
    if (device.capture)
        std::fclose(device.capture);
    device.capture = nullptr;
}

} // namespace glint
