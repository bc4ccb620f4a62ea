/*
 * Creates every resource by path, files it in its kind's store and path index, and links it into
 * one list in creation order, which loading and shutdown walk. A lookup searches the indexes of
 * all kinds with one bucket, so a path names at most one resource, and a match of another kind
 * gives null. The manager owns the string pool that keeps the paths.
 */
#include "resource_manager.h"

#include "engine/video/theora_video_manager.h"

namespace glint {

MResourceManager::MResourceManager(bool clipPlayer) {
    // The clip player's manager exists only when asked for; updateVideos checks for it before use.
    if (clipPlayer)
        videoManager_ = std::make_unique<TheoraVideoManager>();
}

// Discarding first lets every resource drop contents that may refer to
// others (an atlas page, a movie) while all of them still exist; the paths
// outlive the stores.
MResourceManager::~MResourceManager() {
    for (MResource* resource = first_; resource; resource = resource->next) resource->discard();
    videoManager_.reset();
    textures_.clear();
    particleSystems_.clear();
    soundFiles_.clear();
    videos_.clear();
    configurations_.clear();
}

MTexture* MResourceManager::texture(const char* path, bool acquire, bool immediate) {
    MTexture* texture = getOrCreate(textures_, path);
    if (acquire)
        this->acquire(texture, immediate);
    return texture;
}

MParticleSystem* MResourceManager::particleSystem(const char* path) {
    MParticleSystem* system = getOrCreate(particleSystems_, path);
    // system is null for a null path or a path of another kind; acquire returns at once on null,
    // so only the manager link needs this check.
    if (system)
        system->manager = this;
    acquire(system, true);
    return system;
}

MSoundFile* MResourceManager::soundFile(const char* path) { return getOrCreate(soundFiles_, path); }

MVideo* MResourceManager::video(const char* path) { return getOrCreate(videos_, path); }

MConfiguration* MResourceManager::configuration(const char* path, bool acquire, bool immediate) {
    // A change in the store's size shows getOrCreate made a new object instead of finding one, so
    // only a first registration gets the scene mark.
    int before = configurations_.size();
    MConfiguration* configuration = getOrCreate(configurations_, path);
    if (configurations_.size() != before)
        configuration->state |= kResourceRegisteredByScene;
    if (acquire)
        this->acquire(configuration, immediate);
    return configuration;
}

MResource* MResourceManager::find(const char* path) const {
    return path ? findInAll(path, resourcePathBucket(path)) : nullptr;
}

template <class T>
T* MResourceManager::getOrCreate(MResourceStore<T>& store, const char* path) {
    if (!path)
        return nullptr;
    uint32_t bucket = resourcePathBucket(path);
    // Example: a path first made as a texture and later asked for as a video returns null, not a
    // second object.
    if (MResource* known = findInAll(path, bucket))
        return known->kind == store.kind ? static_cast<T*>(known) : nullptr;
    // The store gets the pooled copy, not the caller's buffer, so a temporary path string is
    // enough.
    T* resource = store.create(strings_.add(path));
    store.index.add(resource, bucket);
    append(resource);
    return resource;
}

MResource* MResourceManager::findInAll(const char* path, uint32_t bucket) const {
    const MResourceIndex* indexes[] = {&textures_.index, &particleSystems_.index, &soundFiles_.index,
                                       &videos_.index, &configurations_.index};
    // getOrCreate never registers a path twice, so at most one index holds it.
    for (const MResourceIndex* index : indexes) {
        if (MResource* resource = index->find(path, bucket))
            return resource;
    }
    return nullptr;
}

void MResourceManager::append(MResource* resource) {
    // Appending at the tail keeps creation order, which loadQueued resumes from and the destructor
    // relies on.
    if (last_)
        last_->next = resource;
    else
        first_ = resource;
    last_ = resource;
}

void MResourceManager::pauseVideos() {
    for (int i = 0; i < videos_.size(); ++i)
        videos_.at(i)->pause();
}

void MResourceManager::resumeVideos() {
    for (int i = 0; i < videos_.size(); ++i)
        videos_.at(i)->resume();
}

void MResourceManager::updateVideos() {
    if (videoManager_)
        videoManager_->updateClips();
}

void MResourceManager::suspendSounds(bool all) {
    for (int i = 0; i < soundFiles_.size(); ++i) {
        MSoundFile* sound = soundFiles_.at(i);
        // Example: with all false, a loaded ambient sound keeps playing and a plain effect stops;
        // with all true both stop.
        bool keepsPlaying = sound->isMusic || sound->isAmbient || sound->keepOnStop;
        if (sound->isLoaded() && (all || !keepsPlaying))
            sound->stop();
    }
}

} // namespace glint
