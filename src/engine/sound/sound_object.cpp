/*
 * Manages a sound's life over the shared device. Construction opens the device and registers the
 * object in device.sounds; detach, from the destructor or shutdown, unregisters it and frees its
 * buffer, decoder and file. A sample is decoded whole into the scratch buffer and copied into a
 * mixer buffer. A stream keeps its file and an open decoder behind a silent buffer of
 * kStreamBuffer bytes. Wherever both locks are held, the sound lock comes first. pausedByGlobal_
 * marks what pauseAll paused, so resumeAll resumes only those sounds.
 */
#include "sound_object.h"

#include "engine/resources/resource.h"
#include "sound_device.h"
#include "engine/system/log.h"

#include <algorithm>
#include <cstdlib>

namespace glint {

namespace {

using SoundLock = std::lock_guard<std::recursive_mutex>;

void unlink(std::vector<KSoundObject*>& list, KSoundObject* sound) {
    // Removes every occurrence.
    list.erase(std::remove(list.begin(), list.end(), sound), list.end());
}

} // namespace

KSoundObject::KSoundObject() {
    // Each object calls this, but only the first call does the opening.
    openSoundDevice();
    KSoundDevice& device = soundDevice();
    SoundLock hold(device.soundLock);
    device.sounds.push_back(this);
    linked_ = true;
}

KSoundObject::~KSoundObject() { detach(); }

// Under the lock: a stream may be ending on the streaming thread, which
// moves it from one list to the other.
void KSoundObject::detach() {
    KSoundDevice& device = soundDevice();
    SoundLock hold(device.soundLock);
    if (linked_) {
        unlink(inStreamList_ ? device.streams : device.sounds, this);
        inStreamList_ = false;
        linked_ = false;
    }
    // Runs even when unlinked, so a detach after soundShutdown only frees what is left.
    releaseContents();
}

void KSoundObject::releaseContents() {
    if (buffer_) {
        // Removed under the mixer lock before being freed, so no mix reads a freed buffer.
        KSoundMixer::Lock hold(soundMixer().lock());
        soundMixer().remove(buffer_.get());
    }
    buffer_.reset();
    // decoderOpen_ is set only after a successful open; the decoder is cleared before data_, which
    // it reads.
    if (decoderOpen_)
        ov_clear(&decoder_);
    decoderOpen_ = false;
    data_.reset();
    file_ = KMemoryFile{};
    staging_.reset();
    loaded_ = paused_ = pausedByGlobal_ = false;
}

bool KSoundObject::prepareLoad(const char* path, char** bytes, int32_t* size) {
    KSoundDevice& device = soundDevice();
    // While globally paused or with no output, nothing loads and the current contents are kept.
    if (device.paused || !device.available)
        return false;
    {
        SoundLock hold(device.soundLock);
        if (inStreamList_)
            stopStream();
        releaseContents();
    }
    // The file is read outside the sound lock.
    return resourceLoadFile(path, bytes, size);
}

bool KSoundObject::createBuffer(const KSoundFormat& format, const uint8_t* pcm, size_t bytes) {
    // A playable format has at least one channel of 8 bits, so blockAlign is nonzero before the
    // modulo.
    if (!playableFormat(format) || bytes == 0 || bytes % format.blockAlign != 0) {
        logMessage("Sound: CreateSoundBuffer (secondary) returned unsupported format (%u channels, %u Hz, %u bits, "
                   "%zu bytes), ERROR",
                   format.channels, format.rate, format.bitsPerSample, bytes);
        return false;
    }
    auto buffer = std::make_unique<KSoundBuffer>();
    buffer->format = format;
    // With no PCM the buffer is silence; loadStream relies on this.
    if (pcm)
        buffer->bytes.assign(pcm, pcm + bytes);
    else
        buffer->bytes.assign(bytes, 0);
    buffer->volumeMb = soundVolumeTable(99);
    buffer->panMb = panMillibels(pan);
    format_ = format;
    KSoundMixer::Lock hold(soundMixer().lock());
    buffer_ = std::move(buffer);
    soundMixer().add(buffer_.get());
    return true;
}

bool KSoundObject::loadSample(const char* path, bool loop) {
    KSoundDecoder kind;
    char* bytes = nullptr;
    int32_t size = 0;
    // The extension is checked first, so an unknown type never reads its file.
    if (!soundDecoderFor(path, kind) || !prepareLoad(path, &bytes, &size))
        return false;
    // Owns the loaded bytes until return; the decoded PCM sits in scratch until createBuffer
    // copies it.
    std::unique_ptr<char[]> file(bytes);
    KSoundScratch& scratch = soundDevice().scratch;
    scratch.clear();
    KSoundFormat format;
    const auto* data = reinterpret_cast<const uint8_t*>(file.get());
    bool decoded = kind == KSoundDecoder::Wav ? readWav(data, static_cast<size_t>(size), format, scratch)
                                              : decodeVorbis(data, static_cast<size_t>(size), format, scratch);
    // A WAV whose data stops inside a frame loses the partial frame.
    size_t usable = decoded && format.blockAlign ? scratch.size() - scratch.size() % format.blockAlign : 0;
    if (!decoded || !createBuffer(format, scratch.data(), usable)) {
        releaseContents();
        return false;
    }
    decodeKind_ = kind;
    isStream_ = false;
    loop_ = loop;
    volume = 100;
    loaded_ = true;
    return true;
}

bool KSoundObject::loadStream(const char* path) {
    char* bytes = nullptr;
    int32_t size = 0;
    if (!prepareLoad(path, &bytes, &size))
        return false;
    data_.reset(reinterpret_cast<uint8_t*>(bytes));
    // file_ points into data_, which therefore stays alive as long as the decoder.
    file_ = KMemoryFile{data_.get(), static_cast<size_t>(size), 0};
    if (!openVorbis(file_, decoder_)) {
        releaseContents();
        return false;
    }
    decoderOpen_ = true;
    vorbis_info* info = ov_info(&decoder_, -1);
    KSoundFormat format;
    // Otherwise format keeps its defaults and createBuffer decides.
    if (info && info->channels > 0 && info->channels <= 255 && info->rate > 0)
        format = pcmFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
    if (!createBuffer(format, nullptr, kStreamBuffer)) {
        releaseContents();
        return false;
    }
    staging_.reset(new uint8_t[kStreamHalf]);
    decodeKind_ = KSoundDecoder::Vorbis;
    isStream_ = true;
    loaded_ = true;
    return true;
}

void KSoundObject::applyVolumeAndPan() {
    if (!buffer_)
        return;
    KSoundMixer::Lock hold(soundMixer().lock());
    buffer_->volumeMb = volumeMillibels(volume);
    buffer_->panMb = panMillibels(pan);
}

void KSoundObject::play() {
    // Only loaded, unpaused samples start here; streams never do.
    if (!loaded_ || paused_ || soundDevice().paused || isStream_)
        return;
    applyVolumeAndPan();
    KSoundMixer::Lock hold(soundMixer().lock());
    // Each play restarts from frame 0.
    buffer_->cursor = 0;
    buffer_->looping = loop_;
    buffer_->playing = true;
    nextVoice_ = 0; // one buffer: the round robin stays on it
}

void KSoundObject::stop() {
    SoundLock hold(soundDevice().soundLock);
    if (buffer_) {
        KSoundMixer::Lock mix(soundMixer().lock());
        buffer_->playing = false;
    }
    // Clearing paused_ means a later setPaused(false) has nothing to resume.
    paused_ = false;
}

void KSoundObject::applyVolume() {
    if (!soundDevice().paused)
        applyVolumeAndPan();
}

bool KSoundObject::isPlaying() const {
    SoundLock hold(soundDevice().soundLock);
    if (paused_ || !loaded_ || soundDevice().paused)
        return false;
    // A stream counts as playing while it is in the stream list.
    if (isStream_)
        return inStreamList_;
    KSoundMixer::Lock mix(soundMixer().lock());
    return buffer_->playing;
}

bool KSoundObject::isPaused() const {
    SoundLock hold(soundDevice().soundLock);
    return paused_;
}

bool KSoundObject::looped() const {
    SoundLock hold(soundDevice().soundLock);
    return looped_;
}

double KSoundObject::playedSeconds() const {
    SoundLock hold(soundDevice().soundLock);
    return playedSeconds_;
}

void KSoundObject::setPaused(bool on) {
    SoundLock hold(soundDevice().soundLock);
    pauseLocked(on);
}

void KSoundObject::pauseLocked(bool on) {
    // A stream outside the stream list is not playing, so there is nothing to pause or resume.
    if (!loaded_ || (isStream_ && !inStreamList_))
        return;
    if (on) {
        KSoundMixer::Lock mix(soundMixer().lock());
        if (isStream_ || buffer_->playing) {
            // The position is stored in bytes, so resuming loses the fractional frame: cursor 10.7
            // at blockAlign 4 saves 40 and resumes at 10.
            savedPosition_ = buffer_->playPosition();
            buffer_->playing = false;
            paused_ = true;
        }
        return;
    }
    if (!paused_)
        return;
    applyVolumeAndPan();
    KSoundMixer::Lock mix(soundMixer().lock());
    buffer_->setPlayPosition(savedPosition_);
    // Streams always loop their buffer.
    buffer_->looping = isStream_ || loop_;
    buffer_->playing = true;
    paused_ = false;
}

void KSoundObject::pauseAll() {
    KSoundDevice& device = soundDevice();
    {
        SoundLock hold(device.soundLock);
        for (std::vector<KSoundObject*>* list : {&device.streams, &device.sounds})
            for (KSoundObject* sound : *list)
                if (sound->loaded_ && !sound->paused_ && (sound->isStream_ ? sound->inStreamList_ : sound->isPlaying())) {
                    sound->pauseLocked(true);
                    // Marked only when the pause took effect.
                    sound->pausedByGlobal_ = sound->paused_;
                }
    }
    // Set after the lock is released; from then on loads, plays and volume changes are refused.
    device.paused = true;
}

void KSoundObject::resumeAll() {
    KSoundDevice& device = soundDevice();
    SoundLock hold(device.soundLock);
    for (std::vector<KSoundObject*>* list : {&device.streams, &device.sounds})
        for (KSoundObject* sound : *list)
            if (sound->pausedByGlobal_) {
                // device.paused stays set until clearGlobalPause is called.
                sound->pauseLocked(false);
                sound->pausedByGlobal_ = false;
            }
}

void KSoundObject::clearGlobalPause() { soundDevice().paused = false; }

bool KSoundObject::globalPaused() { return soundDevice().paused; }

} // namespace glint
