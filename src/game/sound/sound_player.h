// Music, ambient sounds, voices and effects as the game plays them: the
// level of every sound (its own volume, the level asked for, the player's
// volume options, the game configuration's factors, the scripts' global
// volumes, the goto fade and the opening of zoom and item scenes), the
// list of playing sounds with their fades, the delayed starts, the music
// that follows the scenes with its cross-fade, the ambient loop handed
// over at the scene switch, and the per-tick sound step.
//
// The player holds the file of every scene sound it plays (loading it on
// the first play) and lets go once the sound has been silent for
// kSoundKeepAliveTicks, or when its scene closes while it is silent; a
// delayed start holds its file until it starts.
#pragma once

#include "script/values/value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace glint {

class KSoundObject;
class MConfiguration;
class MNavigation;
class MResourceManager;
class MScene;
class MSceneSound;
class MSoundFile;

enum MusicState : int32_t { kMusicIdle = 0, kMusicPlaying = 1, kMusicFadingOut = 2 };

// The music as a run hands it to the run that replaces it (a load or a new
// game), so that it plays on without a break: the scene and sound that
// name it, its playing stream and where its fade stands.
struct MusicCarry {
    MusicCarry();
    ~MusicCarry();
    MusicCarry(MusicCarry&&) noexcept;
    MusicCarry& operator=(MusicCarry&&) noexcept;

    Symbol* scene = nullptr;
    Symbol* sound = nullptr;
    std::unique_ptr<KSoundObject> stream;
    float level = 0;
    int32_t fadeTicks = 0;
};

// The player's four volume options: cells that scripts and the options
// page may write at any time, so every level reads them afresh.
struct VolumeOptions {
    const Value& music;
    const Value& ambient;
    const Value& sound;
    const Value& voice;
};

class MSoundPlayer {
public:
    MSoundPlayer(MResourceManager& resources, const VolumeOptions& options, const MConfiguration& gameConfig,
                 MNavigation& navigation);
    // Stops every sound and the music.
    ~MSoundPlayer();
    MSoundPlayer(const MSoundPlayer&) = delete;
    MSoundPlayer& operator=(const MSoundPlayer&) = delete;

    // "Global_music_volume", "Global_ambient_volume", "Global_sound_volume",
    // "Global_voice_volume" and "Music" in the global scope.
    void bind(Scope& global);

    // Stores level in the file and sets its sound object's volume.
    void applySoundLevel(MSoundFile& file, float level);
    // The command "music" and the loading of a saved game.
    void requestMusic(MSceneSound* sound, float seconds);
    // The command "ambient": the current ambient stops and sound loops.
    void switchAmbient(MSceneSound* sound);
    // The scene switch's ambient (already held by its scene) starts at level 1.
    void startAmbient(MSoundFile& file);
    void stopSceneSounds(MScene* scene, bool all);
    void cancelDelayedStarts(MScene* scene);
    // A scene closes: its sounds that are silent are let go now; one that
    // plays on (kept on through a scene switch) stays held.
    void letGoOfSilentSounds(const MScene& scene);
    // Before a scene switch: looped and queued sounds, effects and the voice.
    void stopSwitchSounds();
    void soundStep();

    // The command "sound": volume and the ticks of delay and fade.
    void playSound(MSceneSound& sound, float volume, int32_t delayTicks, int32_t fadeTicks);
    // The command "voice": the current voice stops first.
    void playVoice(MSceneSound& sound, float volume, int32_t delayTicks);
    // A sound stopped at once and dropped from the playing list.
    void stopNow(MSceneSound& sound);

    // The music that plays now leaves with the carry (its file keeps no
    // stream); nothing when no music plays, or it is fading out.
    MusicCarry giveUpMusic();
    // In a new run: the carried stream plays on as sound, the music.
    void takeUpMusic(MusicCarry carried, MSceneSound& sound);

    MSceneSound* currentMusic() const { return currentMusic_; }
    // The tune the game is set on: the one a change of music goes to (none
    // when the music fades out to silence), else the one that plays. A
    // save keeps it.
    MSceneSound* wantedMusic() const { return musicState_ == kMusicPlaying ? currentMusic_ : pendingMusic_; }
    int32_t musicState() const { return musicState_; }
    float musicLevel() const { return musicLevel_; }

private:
    struct DelayedStart {
        int32_t ticks;
        MSoundFile* file; // held by the record
        float level;
    };

    float categoryLevel(const MSoundFile& file) const;
    float factor(const Value& option, const char* key) const;
    float backgroundLevel(const MSoundFile& file) const;
    MSoundFile* currentAmbient() const;
    // The sound's file stays held for kSoundKeepAliveTicks more ticks.
    void hold(MSceneSound& sound);
    void letGo(size_t heldIndex);
    void start(MSoundFile& file, float level);
    void join(MSoundFile& file);
    void drop(MSoundFile& file);
    void stepFades();
    void stepDelayedStarts();
    void stepKeepAlive();
    void stepMusic();
    void updateMusicVolume();
    void endMusic(bool played);

    MResourceManager& resources_;
    const VolumeOptions options_;
    const MConfiguration& gameConfig_;
    MNavigation& navigation_;

    std::vector<MSoundFile*> playingSounds_;
    std::vector<DelayedStart> delayedStarts_;
    std::vector<MSceneSound*> heldSounds_; // held by the player
    MSceneSound* currentMusic_ = nullptr;
    MSceneSound* pendingMusic_ = nullptr;
    int32_t musicState_ = kMusicIdle;
    int32_t musicFadeTicks_ = 0;
    float musicLevel_ = 1, musicVolume_ = 0;
    MSoundFile* currentVoice_ = nullptr;

    Value globalMusic_ = Value::fromNumber(1), globalAmbient_ = Value::fromNumber(1),
          globalSound_ = Value::fromNumber(1), globalVoice_ = Value::fromNumber(1);
    Value music_; // "Music": the current music, or none
};

} // namespace glint
