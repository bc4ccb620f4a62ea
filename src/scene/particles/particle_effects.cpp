/*
 * Connects elements and script-started effects to pooled particle instances. Each ps_ element
 * holds one instance in element.particles. driveParticleElement drives it once per tick, and it
 * goes back to the pool when it dies or the element goes away. Free effects live in one
 * function-local vector shared by all scenes. advanceFreeEffects updates all of them together,
 * while drawSceneEffects draws them one scene at a time. Releasing an element detaches it from
 * every free effect that uses it as owner or source.
 */
#include "particle_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "resource/particles/particle_system.h"
#include "scene/elements/element.h"
#include "particle_effects_update.h"
#include "particle_instance.h"
#include "scene/scene.h"

namespace glint {

namespace {

std::vector<MParticleInstance*>& freeEffects() {
    // The vector holds pointers taken from the instance pool. Every one of them must go back
    // through advanceFreeEffects or releaseFreeEffects.
    static std::vector<MParticleInstance*> effects;
    return effects;
}

MParticleInstance* instanceFor(MScene* scene, MElement& element) {
    MParticleSystem* system = element.visual ? element.visual->particleSystem : nullptr;
    MParticleInstance* instance = takeParticleInstance(system);
    if (!instance)
        return nullptr;
    // Element instances loop their emission cycle. startFreeEffect does not set loop, so free
    // effects keep the pool's value.
    instance->owner = instance->source = &element;
    instance->scene = scene;
    instance->loop = 1;
    return instance;
}

// The emission rate the element's Em channel asks for: 2 while it is fully
// on, 0 while it is off or the element is inactive.
int emissionRate(const MElement& element) {
    if (!element.hasFlag(kElementActive))
        return 0;
    // An Em of 1.0 gives 2, which emits. An Em of 0.5 rounds to 1, which keeps the clock running
    // without emitting. An Em of 0.2 gives 0, which resets the cycle.
    return static_cast<int>(std::lround(element.channels[kChannelEmission] * 2));
}

} // namespace

void attachParticleInstance(MScene& scene, MElement& element) {
    if (!element.particles)
        element.particles = instanceFor(&scene, element);
}

void attachCopiedParticleInstance(MElement& copy) {
    if (copy.visual && copy.visual->isParticleSystem() && !copy.particles)
        copy.particles = instanceFor(copy.owner(), copy);
}

void releaseParticleInstance(MElement& element) {
    giveBackParticleInstance(element.particles);
    element.particles = nullptr;
    for (MParticleInstance* effect : freeEffects()) {
        if (effect->owner == &element) {
            // The emitter stays where its owner was last seen.
            effect->baseX += effect->ownerCentreX();
            effect->baseY += effect->ownerCentreY();
            effect->owner = nullptr;
        }
        // Only the pointer is cleared. The effect keeps emitting from its system.
        if (effect->source == &element)
            effect->source = nullptr;
    }
}

void stopParticleInstance(MElement& element) {
    if (element.particles)
        element.particles->stop();
}

void resetParticleInstance(MElement& element) {
    if (MParticleInstance* instance = element.particles) {
        instance->stop();
        // Clearing running makes the next driveParticleElement call start() again.
        instance->running = 0;
    }
}

bool driveParticleElement(MScene& scene, MElement& element) {
    MParticleInstance* instance = element.particles;
    if (!instance)
        return false;
    if (!instance->running) {
        // Prewarm runs only on the first tick after attach or reset, and only when the element
        // would emit. It always updates at rate 2.
        instance->start();
        if (element.hasFlag(kElementVisible) && element.hasFlag(kElementActive) &&
            element.channels[kChannelEmission] > 0.5f)
            instance->prewarm();
    }
    // While the scene clock is stopped the instance does not age, but it is still kept and drawn.
    if (scene.clockRuns)
        instance->update(emissionRate(element));
    if (!instance->alive) {
        // A dead instance goes back to the pool right away. From then on this function returns
        // false, because the element has no instance.
        giveBackParticleInstance(instance);
        element.particles = nullptr;
        return false;
    }
    const bool emits = element.hasFlag(kElementActive) && std::lround(element.channels[kChannelEmission]) > 0;
    // The element stays busy while it emits or while any of its particles are still alive.
    return emits || instance->hasParticles();
}

void drawParticleElement(const MElement& element, float drawOpacity) {
    if (element.particles)
        element.particles->draw(drawOpacity);
}

MParticleInstance* startFreeEffect(const MElement& psElement, MScene& scene, MElement* owner, float x, float y,
                                   float red, float green, float blue) {
    MParticleSystem* system = psElement.visual ? psElement.visual->particleSystem : nullptr;
    MParticleInstance* effect = takeParticleInstance(system);
    if (!effect)
        return nullptr;
    effect->scene = &scene;
    effect->owner = owner;
    effect->source = const_cast<MElement*>(&psElement);
    effect->start();
    effect->baseX = x;
    effect->baseY = y;
    effect->colorR = red;
    effect->colorG = green;
    effect->colorB = blue;
    // New effects go at the end, so the list runs from oldest to newest.
    freeEffects().push_back(effect);
    return effect;
}

void advanceFreeEffects() {
    std::vector<MParticleInstance*>& effects = freeEffects();
    // Free effects always update at rate 2, whatever their source element's Em channel is.
    for (MParticleInstance* effect : effects)
        effect->update(2);
    // stable_partition keeps the surviving effects in order, so the list stays ordered from oldest
    // to newest.
    auto ended = std::stable_partition(effects.begin(), effects.end(),
                                       [](const MParticleInstance* effect) { return effect->alive != 0; });
    for (auto at = ended; at != effects.end(); ++at)
        giveBackParticleInstance(*at);
    effects.erase(ended, effects.end());
}

void drawSceneEffects(const MScene& scene) {
    const std::vector<MParticleInstance*>& effects = freeEffects();
    // Walking backwards draws the newest effect first, so older effects are drawn over it.
    for (auto at = effects.rbegin(); at != effects.rend(); ++at) {
        const MParticleInstance* effect = *at;
        if (effect->scene == &scene && (!effect->owner || effect->owner->hasFlag(kElementVisible)))
            effect->draw(1);
    }
}

void releaseFreeEffects() {
    for (MParticleInstance* effect : freeEffects())
        giveBackParticleInstance(effect);
    freeEffects().clear();
}

int freeEffectCount() { return static_cast<int>(freeEffects().size()); }

// at() throws std::out_of_range for an index outside the list.
MParticleInstance* freeEffectAt(int index) { return freeEffects().at(static_cast<size_t>(index)); }

} // namespace glint
