// Starting, emitting and ageing: the clock of an instance and the birth of
// its particles. Drawing is in particle_draw.cpp.
#include "particle_instance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/system/numbers.h"
#include "resource/particles/particle_system.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "script/heap/pool.h"

namespace glint {

namespace {

// Hands out particles from a free list cut from blocks of kBlockSize. Blocks are never freed while
// the pool lives, so particle pointers stay valid. take returns null when the list is empty and
// the live count has reached kMaxLiveParticles.
class ParticlePool {
public:
    static constexpr size_t kBlockSize = 1024;

    MParticle* take() {
        if (!free_) {
            if (live_ >= kMaxLiveParticles)
                return nullptr;
            grow();
        }
        MParticle* particle = free_;
        free_ = particle->next;
        ++live_;
        return particle;
    }
    void give(MParticle* particle) {
        particle->next = free_;
        free_ = particle;
        --live_;
    }
    size_t live() const { return live_; }

private:
    void grow() {
        blocks_.push_back(std::make_unique<MParticle[]>(kBlockSize));
        MParticle* block = blocks_.back().get();
        // The block is linked in reverse, so block[0] is the first particle taken.
        for (size_t i = kBlockSize; i-- > 0;) {
            block[i].next = free_;
            free_ = &block[i];
        }
    }

    std::vector<std::unique_ptr<MParticle[]>> blocks_;
    MParticle* free_ = nullptr;
    size_t live_ = 0;
};

ParticlePool& particlePool() {
    static ParticlePool pool;
    return pool;
}

ObjectPool<MParticleInstance, 64>& instancePool() {
    static ObjectPool<MParticleInstance, 64> pool;
    return pool;
}

float randomFloat() { return static_cast<float>(random()); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// trunc(random x (high - low + 0.999) + low), as every random tick count.
int32_t randomTicks(int32_t low, int32_t high) {
    // With a random value below 1, a low of 10 and a high of 20 give 10 to 20 inclusive. The 0.999
    // lets the high end be reached without going past it.
    return static_cast<int32_t>(std::trunc(random() * (static_cast<double>(high) - low + 0.999) + low));
}

// A uniform point of the owner's hotspot polygons, picked by area, or of
// its rectangle when it has none.
PolygonPoint pointOfOwnerArea(const MElement& owner) {
    const MElementVisual* visual = owner.visual;
    if (!visual || !visual->hasHotspot() || visual->hotspotArea <= 0)
        return {(randomFloat() - owner.pivotX) * owner.absW, (randomFloat() - owner.pivotY) * owner.absH};
    // The edge areas are subtracted in turn. The triangle formed by the centroid and the edge at
    // which the remainder drops to 0 or below is chosen.
    float g = randomFloat() * visual->hotspotArea;
    for (const MHotspotPolygon& polygon : visual->polygons) {
        if (polygon.kind != PolygonKind::Hotspot)
            continue;
        for (int j = 0; j < polygon.count() && j < static_cast<int>(polygon.edgeAreas.size()); ++j) {
            g -= polygon.edgeAreas[j];
            if (g > 0)
                continue;
            float u = randomFloat(), v = randomFloat();
            // Folding u and v when their sum is over 1 maps the parallelogram onto the triangle,
            // which keeps the point uniform.
            if (u + v > 1) {
                u = 1 - u;
                v = 1 - v;
            }
            const PolygonPoint c = polygon.centroid, a = polygon.points[j], b = polygon.points[j + 1];
            return {c.x + (a.x - c.x) * u + (b.x - c.x) * v, c.y + (a.y - c.y) * u + (b.y - c.y) * v};
        }
    }
    // If the edge areas never use up g, the point is the origin.
    return {};
}

float ownerArea(const MElement& owner) {
    const MElementVisual* visual = owner.visual;
    if (visual && visual->hasHotspot())
        return visual->hotspotArea;
    return owner.absW * owner.absH;
}

} // namespace

float MParticleInstance::ownerCentreX() const {
    if (!owner)
        return 0;
    const auto corners = elementCorners(*owner);
    // The centre is the midpoint of the diagonal between corners 0 and 2.
    return (corners[0].x + corners[2].x) / 2;
}

float MParticleInstance::ownerCentreY() const {
    if (!owner)
        return 0;
    const auto corners = elementCorners(*owner);
    return (corners[0].y + corners[2].y) / 2;
}

void MParticleInstance::start() {
    running = alive = 1;
    finished = 0;
    offsetX = offsetY = 0;
    // stop() clears the particles of any earlier run before the clock is reset.
    stop();
    // A negative age is the start delay: with startMin 0 and startMax 50, update returns early for
    // up to 50 ticks.
    age = -randomTicks(system->startMin, system->startMax);
    progress = system->emitTime > 0 ? static_cast<float>(age) / system->emitTime : 0;
    burstTimer = 0;
    emitted = 0;
    // An emission time below 0 makes the instance dead from the start.
    if (system->emitTime < 0)
        alive = 0;
}

void MParticleInstance::prewarm() {
    // The prewarm is capped, so a long particle life does not mean unbounded work at start.
    const int32_t ticks = std::min(system->lifeMax, kMaxPrewarmTicks);
    for (int32_t i = 0; i < ticks; ++i)
        update(2);
}

void MParticleInstance::update(int rate) {
    if (!running || !alive)
        return;
    if (++age < 0)
        return;
    bool emitting = rate > 1;
    // A rate below 1 resets the cycle, so emission starts again from the beginning when the rate
    // rises.
    if (rate < 1) {
        age = 0;
        burstTimer = 0;
        emitted = 0;
    } else if (age >= system->emitTime) {
        if (!loop) {
            finished = 1;
        } else if (age >= system->cycleTime) {
            age = 0;
        } else {
            emitting = false;
        }
    }
    progress = system->emitTime >= 1 ? static_cast<float>(age) / system->emitTime : 0;
    // burstTimer counts down between bursts. When not emitting it is held at 0, so a burst fires
    // on the first tick that emission resumes.
    if (!finished && --burstTimer < 1) {
        if (emitting)
            burst();
        else
            burstTimer = 0;
    }
    ageParticles();
    // The instance dies only when it has finished and its last particle is gone.
    if (!particles && finished)
        alive = 0;
}

void MParticleInstance::burst() {
    const ParticleDescription& d = *system;
    const float rate = std::clamp(lerp(d.rateMin, d.rateMax, randomFloat()), 0.1f, 100.0f);
    // The rate is bursts per 100 ticks: a rate of 4 gives a timer of 25. The lower clamp keeps the
    // division away from zero.
    burstTimer = static_cast<int32_t>(std::lround(100.0f / rate));
    double size = lerp(d.countMin, d.countMax, randomFloat());
    if (d.shape == 2 && owner)
        size *= ownerArea(*owner) * 0.001;
    const auto particlesInBurst =
        static_cast<int32_t>(std::clamp(std::round(size), 0.0, static_cast<double>(kMaxBurstParticles)));
    for (int32_t i = 0; i < particlesInBurst; ++i) {
        // total caps the number of particles emitted since the last start or rate reset.
        if (d.total > 0 && emitted >= d.total)
            break;
        spawn();
    }
}

void MParticleInstance::spawn() {
    const ParticleDescription& d = *system;
    const int32_t life = randomTicks(d.lifeMin, d.lifeMax);
    // A life of 0 or less makes no particle and does not count toward total.
    if (life <= 0)
        return;
    MParticle* p = particlePool().take();
    if (!p)
        return;
    ++emitted;
    p->life = life;
    p->age = 0;
    if (d.shape == 1) {
        // The square root spreads points evenly by area over the ring between the second and first
        // extents.
        const float r = std::sqrt(randomFloat());
        const SinCos turn = tableSinCos(360 * randomFloat());
        p->spawnX = (d.sizeXSecond + (d.sizeXFirst - d.sizeXSecond) * r) * turn.cos;
        p->spawnY = (d.sizeYSecond + (d.sizeYFirst - d.sizeYSecond) * r) * turn.sin;
    } else if (d.shape == 2) {
        const PolygonPoint point = owner ? pointOfOwnerArea(*owner) : PolygonPoint{};
        p->spawnX = point.x;
        p->spawnY = point.y;
    } else {
        // Other shapes spread points uniformly over a rectangle that reaches plus or minus the
        // first extents.
        p->spawnX = d.sizeXFirst * (randomFloat() - 0.5f) * 2;
        p->spawnY = d.sizeYFirst * (randomFloat() - 0.5f) * 2;
    }
    p->originX = p->originY = 0;
    // With option 'B', the origin is the emitter's position at birth.
    if (d.option('B')) {
        p->originX = offsetX + ownerCentreX();
        p->originY = offsetY + ownerCentreY();
    }
    const float pickDirection = randomFloat();
    // The same random pick places the value between min and max at both ends. Progress through the
    // emission phase then blends the start value toward the end value.
    p->direction = lerp(lerp(d.direction[0], d.direction[1], pickDirection),
                        lerp(d.direction[2], d.direction[3], pickDirection), progress);
    const float pickSpeed = randomFloat();
    p->speed = lerp(lerp(d.velocity[0], d.velocity[1], pickSpeed), lerp(d.velocity[2], d.velocity[3], pickSpeed),
                    progress);
    p->seedX = randomFloat();
    p->seedY = randomFloat();
    p->seedAngle = randomFloat();
    // The newest goes last: before the oldest in the circle.
    if (!particles) {
        p->next = p->prev = p;
        particles = p;
    } else {
        p->next = particles;
        p->prev = particles->prev;
        particles->prev->next = p;
        particles->prev = p;
    }
    ++count;
}

void MParticleInstance::ageParticles() {
    MParticle* p = particles;
    // The loop counts down from the count at entry and reads next before a particle may be given
    // back. This lets it visit each particle once while removing some.
    for (int32_t n = count; n > 0; --n) {
        MParticle* next = p->next;
        if (++p->age >= p->life) {
            // A particle that is its own next is the only one left.
            if (p == next) {
                particles = nullptr;
            } else {
                p->prev->next = next;
                next->prev = p->prev;
                if (p == particles)
                    particles = next;
            }
            particlePool().give(p);
            --count;
        }
        p = next;
    }
}

void MParticleInstance::stop() {
    if (!particles)
        return;
    MParticle* p = particles;
    // The walk follows count and does not look for the head again, since the links are not changed
    // while the particles are given back.
    for (int32_t n = count; n > 0; --n) {
        MParticle* next = p->next;
        particlePool().give(p);
        p = next;
    }
    particles = nullptr;
    count = 0;
}

MParticleInstance* takeParticleInstance(MParticleSystem* system) {
    if (!system)
        return nullptr;
    MParticleInstance* instance = instancePool().create();
    // Only the system is set here. Callers set the owner, the scene and the position, and start()
    // sets the clock.
    instance->system = system;
    return instance;
}

void giveBackParticleInstance(MParticleInstance* instance) {
    if (!instance)
        return;
    // The particles go back to their own pool before the instance is released.
    instance->stop();
    instancePool().release(instance);
}

size_t liveParticleCount() { return particlePool().live(); }

size_t liveParticleInstanceCount() { return instancePool().liveCount(); }

} // namespace glint
