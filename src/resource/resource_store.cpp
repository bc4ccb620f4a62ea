/*
 * Maps a path to one of the fixed buckets and keeps, per bucket, a chain of resources linked
 * through hashNext that is searched by exact string comparison.
 */
#include "resource_store.h"

#include "script/symbols/symbol.h"

#include <cstring>

namespace glint {

uint32_t resourcePathBucket(const char* path) {
    return superFastHash(path, static_cast<int>(std::strlen(path))) % kResourcePathBuckets;
}

MResource* MResourceIndex::find(const char* path, uint32_t bucket) const {
    for (MResource* resource = heads_[bucket]; resource; resource = resource->hashNext) {
        if (std::strcmp(resource->path, path) == 0)
            return resource;
    }
    return nullptr;
}

void MResourceIndex::add(MResource* resource, uint32_t bucket) {
    // Pushes at the head and checks nothing; callers look the path up first.
    resource->hashNext = heads_[bucket];
    heads_[bucket] = resource;
}

} // namespace glint
