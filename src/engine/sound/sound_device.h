// The sound output's process state: the SDL audio device that plays the
// mixer, the decode buffer, the sound lock, the lists of sounds and of
// playing streams, and the streaming thread. Internal to the sound folder.
#pragma once

#include "sound_mixer.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace glint {

class KSoundObject;

struct KSoundDevice {
    bool initialized = false; // the first sound object tried to open it
    bool available = false;   // the device plays
    SDL_AudioDeviceID id = 0;
    KSoundMixer mixer;
    KSoundScratch scratch;
    std::recursive_mutex soundLock;
    std::thread streamer;    // none in a page
    std::FILE* capture = nullptr; // the mix written for tests (GLINT_SOUND_CAPTURE)
    double captureDue = 0;        // frames of game time not yet mixed into it
    std::atomic<bool> stopStreamer{false};
    std::atomic<bool> paused{false};
    std::vector<KSoundObject*> sounds;  // every sound not in streams
    std::vector<KSoundObject*> streams; // playing streams, under soundLock
};

KSoundDevice& soundDevice();
// Opens the output once; false when it is off.
bool openSoundDevice();
void closeSoundDevice();

// The platform's driver of the output (sound_device_desktop.cpp,
// sound_device_web.cpp). Chooses SDL's audio driver where the platform
// needs a particular one, before the audio starts.
void chooseSoundDriver();
// Opens a capture for tests in place of a device where the platform does
// (the desktop, with GLINT_SOUND_CAPTURE); true when it took the output's
// place, whether or not the file opened (available says).
bool openSoundCapture(KSoundDevice& device);
// SDL's callback for each period: the mix of the KSoundDevice in user.
void SDLCALL mixSoundPeriod(void* user, Uint8* stream, int length);
// Starts what feeds the mix, once the device is open and before it plays;
// stops it at shutdown, before the sounds are let go, and closes a capture.
void startSoundFeed(KSoundDevice& device);
void stopSoundFeed(KSoundDevice& device);

// The streaming thread's body (in a page, a step of each mix: there is no
// thread).
struct KSoundStreaming {
    static void run();
    // Refills the half of each playing stream that its cursor has left.
    static void serviceAll();
    static void service(KSoundObject& stream);
};

} // namespace glint
