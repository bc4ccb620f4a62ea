// The playing sounds with their fades, delayed starts, the music switch,
// the ambient loop, the files held for them, and what the commands start
// and stop.
#include "sound_player.h"

#include "engine/sound/sound_object.h"
#include "game/navigation/navigation.h"
#include "resource/resource_manager.h"
#include "resource/sound/sound_file.h"
#include "scene/scene.h"
#include "scene/sound/scene_sound.h"

#include <algorithm>
#include <cmath>

namespace glint {

namespace {

// Levels at or below this count as silence: fading sounds stop here, and new music starts at it.
constexpr float kSilentLevel = 0.001f;

Value soundValue(MSceneSound* sound) { return sound ? Value::fromPointer(ValueType::Sound, sound) : Value(); }

bool belongsTo(const MSoundFile& file, const MScene* scene) { return file.owner && file.owner->owner() == scene; }

} // namespace

// A file is listed at most once, so replaying it never steps its fade twice per tick.
void MSoundPlayer::join(MSoundFile& file) {
    if (std::find(playingSounds_.begin(), playingSounds_.end(), &file) == playingSounds_.end())
        playingSounds_.push_back(&file);
}

void MSoundPlayer::drop(MSoundFile& file) {
    playingSounds_.erase(std::remove(playingSounds_.begin(), playingSounds_.end(), &file), playingSounds_.end());
}

// Each play renews the countdown, but the file is acquired only once; the kSoundHeldByPlayer bit
// stops a second acquire that a single letGo would not balance.
void MSoundPlayer::hold(MSceneSound& sound) {
    sound.keepAlive = kSoundKeepAliveTicks;
    if (sound.held & kSoundHeldByPlayer)
        return;
    resources_.acquire(sound.file, true);
    sound.held |= kSoundHeldByPlayer;
    heldSounds_.push_back(&sound);
}

void MSoundPlayer::start(MSoundFile& file, float level) {
    applySoundLevel(file, level);
    file.play();
}

// Sounds started by delayed starts join after this tick's fades have run, so their first fade step
// comes on the next tick.
void MSoundPlayer::soundStep() {
    stepFades();
    stepDelayedStarts();
    stepMusic();
    stepKeepAlive();
}

void MSoundPlayer::stepFades() {
    // Walking backwards keeps the indices still to visit valid after an erase at i.
    for (size_t i = playingSounds_.size(); i-- > 0;) {
        MSoundFile& file = *playingSounds_[i];
        if (!file.isPlaying()) {
            if (!file.loop)
                playingSounds_.erase(playingSounds_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (file.fadeSteps > 0) {
            // Each step covers an equal share of the remaining distance, so the level lands on the
            // target. Example: from 0 to 1 in 4 steps gives 0.25, 0.5, 0.75, 1.
            file.level += (file.targetLevel - file.level) / file.fadeSteps;
            file.fadeSteps -= 1;
        }
        // Too quiet to be heard: a sound fading out ends here; one fading
        // in has only just begun.
        if (file.level > kSilentLevel || file.targetLevel > file.level) {
            applySoundLevel(file, file.level);
            continue;
        }
        // The file stays held after it stops; stepKeepAlive lets it go later.
        file.stop();
        playingSounds_.erase(playingSounds_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void MSoundPlayer::stepDelayedStarts() {
    for (size_t i = delayedStarts_.size(); i-- > 0;) {
        DelayedStart& record = delayedStarts_[i];
        // A delay of 1 fires on the first step after it was queued.
        if (--record.ticks > 0)
            continue;
        MSoundFile& file = *record.file;
        float level = record.level;
        delayedStarts_.erase(delayedStarts_.begin() + static_cast<std::ptrdiff_t>(i));
        if (file.owner)
            hold(*file.owner);
        resources_.release(&file);
        file.targetLevel = level;
        file.fadeSteps = 0;
        start(file, level);
        join(file);
    }
}

void MSoundPlayer::letGo(size_t heldIndex) {
    MSceneSound& sound = *heldSounds_[heldIndex];
    resources_.release(sound.file);
    sound.held &= ~kSoundHeldByPlayer;
    sound.keepAlive = kSoundKeepAliveTicks;
    heldSounds_.erase(heldSounds_.begin() + static_cast<std::ptrdiff_t>(heldIndex));
}

// A played sound is let go once it has been silent for kSoundKeepAliveTicks.
void MSoundPlayer::stepKeepAlive() {
    for (size_t i = heldSounds_.size(); i-- > 0;) {
        MSceneSound& sound = *heldSounds_[i];
        // Only a silent sound counts down, so one that keeps playing is never let go here.
        if (!sound.file->isPlaying() && --sound.keepAlive <= 0)
            letGo(i);
    }
}

// A scene's held sounds that are not playing are let go at once, without waiting for the
// countdown.
void MSoundPlayer::letGoOfSilentSounds(const MScene& scene) {
    for (size_t i = heldSounds_.size(); i-- > 0;) {
        MSceneSound& sound = *heldSounds_[i];
        if (sound.owner() == &scene && !sound.file->isPlaying())
            letGo(i);
    }
}

// A fade-out must finish before pending music starts. New music starts at level 0 and then moves
// toward its target by at most one step per tick.
void MSoundPlayer::stepMusic() {
    if (musicState_ == kMusicFadingOut) {
        // With no fade time, the level drops by all of itself and reaches 0 at once. Example: 50
        // fade ticks from level 1 take about 50 ticks to pass the 0.01 cut-off.
        musicLevel_ = std::max(0.0f, musicLevel_ - (musicFadeTicks_ > 0 ? 1.0f / musicFadeTicks_ : musicLevel_));
        updateMusicVolume();
        if (musicLevel_ <= 0.01f) {
            musicState_ = kMusicIdle;
            if (currentMusic_)
                endMusic(false);
        }
    }
    if (musicState_ == kMusicIdle && pendingMusic_) {
        currentMusic_ = pendingMusic_;
        music_ = soundValue(currentMusic_);
        musicState_ = kMusicPlaying;
        pendingMusic_ = nullptr;
        MSoundFile& file = *currentMusic_->file;
        resources_.acquire(&file, true);
        start(file, kSilentLevel);
        musicLevel_ = 0;
        updateMusicVolume();
    }
    if (musicState_ != kMusicPlaying || !currentMusic_)
        return;
    MSoundFile& file = *currentMusic_->file;
    // Music that ends on its own restarts if it loops; otherwise it is marked played, released and
    // the player goes idle.
    if (!file.isPlaying()) {
        if (file.loop) {
            start(file, kSilentLevel);
            updateMusicVolume();
        } else {
            endMusic(true);
            musicState_ = kMusicIdle;
        }
        return;
    }
    float target = 1;
    // The play scene may set its own music volume; a non-number there silences the music, and
    // without one the target is 1.
    if (MScene* play = navigation_.playScene) {
        const Value* wanted = play->readBack.musicVolume;
        if (wanted)
            target = wanted->isNumber() ? static_cast<float>(wanted->number) : 0;
    }
    if (musicFadeTicks_ == 0) {
        musicLevel_ = target;
    } else {
        float step = 1.0f / musicFadeTicks_;
        // Example: 100 fade ticks, level 0.2 and target 1 give 0.21 on this tick.
        musicLevel_ += std::clamp(target - musicLevel_, -step, step);
    }
    updateMusicVolume();
}

// The music's level times the scripts' global music volume and the factor
// of its category.
void MSoundPlayer::updateMusicVolume() {
    musicVolume_ = musicLevel_ * (globalMusic_.isNumber() ? static_cast<float>(globalMusic_.number) : 0);
    if (!currentMusic_)
        return;
    MSoundFile& file = *currentMusic_->file;
    // Music whose file has sfxVolume set follows the sound category's factor instead of the music
    // one.
    musicVolume_ *= file.sfxVolume ? factor(options_.sound, "global_sound_volume")
                                   : factor(options_.music, "global_music_volume");
    applySoundLevel(file, musicVolume_);
}

// The music stops (or has ended, played) and its file is let go.
void MSoundPlayer::endMusic(bool played) {
    // currentMusic_ must be set; both callers check this first.
    MSoundFile& file = *currentMusic_->file;
    // Music that ended on its own is only marked played, while stopped music is not marked.
    if (played)
        currentMusic_->members.set(sym::is_played(), Value::fromNumber(1));
    else
        file.stop();
    resources_.release(&file);
    currentMusic_ = nullptr;
    music_ = Value();
}

// Only a sound whose file is music counts; anything else asks for silence. Seconds times 100 give
// the fade ticks, never negative. Example: 1.5 gives 150.
void MSoundPlayer::requestMusic(MSceneSound* sound, float seconds) {
    if (sound && !sound->file->isMusic)
        sound = nullptr;
    musicFadeTicks_ = std::max<int32_t>(0, static_cast<int32_t>(std::lround(seconds * 100)));
    // Other music fades out the playing one and waits as pending. Asking again for the current
    // music cancels its fade-out, and asking for none while none is current clears anything
    // pending.
    if (sound != currentMusic_) {
        if (musicState_ == kMusicPlaying)
            musicState_ = kMusicFadingOut;
        pendingMusic_ = sound;
    } else if (sound) {
        if (musicState_ == kMusicFadingOut)
            musicState_ = kMusicPlaying;
        else if (musicState_ == kMusicIdle)
            pendingMusic_ = sound;
    } else {
        pendingMusic_ = nullptr;
    }
}

MusicCarry::MusicCarry() = default;
MusicCarry::~MusicCarry() = default;
MusicCarry::MusicCarry(MusicCarry&&) noexcept = default;
MusicCarry& MusicCarry::operator=(MusicCarry&&) noexcept = default;

// Only playing music that is not fading out is carried. Its stream moves out, so its file has no
// sound object left and applySoundLevel skips it, while currentMusic_ and the acquire stay as they
// were.
MusicCarry MSoundPlayer::giveUpMusic() {
    MusicCarry carried;
    if (musicState_ != kMusicPlaying || !currentMusic_ || !currentMusic_->file->isPlaying())
        return carried;
    const MScene* scene = currentMusic_->owner();
    carried.scene = scene ? scene->name : nullptr;
    carried.sound = currentMusic_->name;
    carried.stream = std::move(currentMusic_->file->sound);
    carried.level = musicLevel_;
    carried.fadeTicks = musicFadeTicks_;
    return carried;
}

// The carried stream goes on at its carried level and fade time, with no restart and no fade-in.
void MSoundPlayer::takeUpMusic(MusicCarry carried, MSceneSound& sound) {
    MSoundFile& file = *sound.file;
    resources_.acquire(&file, true);
    file.sound = std::move(carried.stream);
    currentMusic_ = &sound;
    music_ = soundValue(currentMusic_);
    pendingMusic_ = nullptr;
    musicState_ = kMusicPlaying;
    musicLevel_ = carried.level;
    musicFadeTicks_ = carried.fadeTicks;
    updateMusicVolume();
}

// The old ambient is stopped, dropped and released before the new one is acquired, even when both
// are the same file.
void MSoundPlayer::switchAmbient(MSceneSound* sound) {
    if (MSoundFile* old = currentAmbient()) {
        old->stop();
        drop(*old);
        resources_.release(old);
        navigation_.currentAmbient = nullptr;
    }
    if (!sound)
        return;
    navigation_.currentAmbient = sound->file;
    resources_.acquire(sound->file, true);
    startAmbient(*sound->file);
}

void MSoundPlayer::startAmbient(MSoundFile& file) {
    start(file, 1);
    file.targetLevel = 1;
    file.fadeSteps = 0;
    join(file);
}

// With all set, every listed sound stops. Otherwise a scene stops only its own sounds, and no
// scene stops those not kept on stop. The current ambient is spared unless the ambient is
// changing.
void MSoundPlayer::stopSceneSounds(MScene* scene, bool all) {
    MSoundFile* ambient = currentAmbient();
    for (size_t i = playingSounds_.size(); i-- > 0;) {
        MSoundFile& file = *playingSounds_[i];
        if (!all) {
            bool spared = scene ? !belongsTo(file, scene) : file.keepOnStop != 0;
            if (spared || (&file == ambient && !navigation_.ambientChange))
                continue;
        }
        file.stop();
        playingSounds_.erase(playingSounds_.begin() + static_cast<std::ptrdiff_t>(i));
        // A stopped ambient is cleared from navigation but not released here.
        if (&file == ambient)
            navigation_.currentAmbient = nullptr;
    }
}

void MSoundPlayer::cancelDelayedStarts(MScene* scene) {
    // Without a scene every queued start goes; each one removed gives back the acquire made when
    // it was queued.
    std::erase_if(delayedStarts_, [this, scene](const DelayedStart& r) {
        if (scene && !belongsTo(*r.file, scene))
            return false;
        resources_.release(r.file);
        return true;
    });
}

void MSoundPlayer::stopSwitchSounds() {
    stopSceneSounds(nullptr, false);
    cancelDelayedStarts(nullptr);
    resources_.suspendSounds(false);
    if (currentVoice_)
        currentVoice_->stop();
    currentVoice_ = nullptr;
}

// Every call holds the sound first. Near silence with no fade stops it at once; a playing sound is
// retargeted; a silent target for a stopped sound does nothing; a delay queues the start;
// otherwise it starts.
void MSoundPlayer::playSound(MSceneSound& sound, float volume, int32_t delayTicks, int32_t fadeTicks) {
    hold(sound);
    MSoundFile& file = *sound.file;
    bool playing = file.isPlaying();
    if (volume <= kSilentLevel && fadeTicks <= 0) {
        stopNow(sound);
        return;
    }
    if (playing) {
        file.targetLevel = volume;
        // With no fade, stepFades leaves the level alone, so the level is applied at once.
        file.fadeSteps = static_cast<float>(std::max(0, fadeTicks));
        if (fadeTicks <= 0)
            applySoundLevel(file, volume);
        join(file);
        return;
    }
    if (volume <= kSilentLevel)
        return; // a fade out of a sound that is not playing
    if (delayTicks > 0) {
        resources_.acquire(&file, true);
        delayedStarts_.push_back({delayTicks, &file, volume});
        return;
    }
    file.targetLevel = volume;
    file.fadeSteps = static_cast<float>(std::max(0, fadeTicks));
    // Starting at 0 does not end the sound in stepFades, since its target is higher. Example:
    // volume 1 over 4 fade ticks reaches 1 on the fourth step.
    start(file, fadeTicks > 0 ? 0 : volume);
    join(file);
}

// The previous voice is stopped first, and the new sound becomes current only if its file is
// flagged as voice.
void MSoundPlayer::playVoice(MSceneSound& sound, float volume, int32_t delayTicks) {
    if (currentVoice_) {
        currentVoice_->stop();
        drop(*currentVoice_);
    }
    currentVoice_ = nullptr;
    playSound(sound, volume, delayTicks, 0);
    if (sound.file->isVoice)
        currentVoice_ = sound.file;
}

// The hold stays until stepKeepAlive or letGoOfSilentSounds lets the sound go.
void MSoundPlayer::stopNow(MSceneSound& sound) {
    sound.file->stop();
    drop(*sound.file);
}

} // namespace glint
