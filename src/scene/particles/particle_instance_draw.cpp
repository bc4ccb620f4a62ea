// Drawing the particles of an instance: each is a turned quad of the
// system's image (or the owner's), placed by its speed, direction and the
// wind over its age, sized, turned and coloured along its life.
#include <cmath>

#include "engine/render/quad_batch.h"
#include "engine/system/numbers.h"
#include "resource/particles/particle_system.h"
#include "resource/images/texture.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "particle_instance.h"

namespace glint {

namespace {

// Read only by draw; while setParticlesDrawn has set it false, instances add no quads at all,
// though their particles keep living.
bool particlesDrawn = true;

// At t 0 this gives a and at t 1 gives b, and t outside 0..1 extrapolates; for example lerp(2, 6,
// 0.25) is 3.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// pair[0] is the value at birth and pair[1] the value at death.
float lerpPair(const float (&pair)[2], float t) { return lerp(pair[0], pair[1], t); }

// The range's start and end picked by seed, then between them by life.
float lerpRange(const ParticleRange& range, float seed, float life) {
    // Example: a range of {10, 20, 30, 50} with seed 0.5 and life 0.5 has a start of 15 and an end
    // of 40, which gives 27.5.
    return lerp(lerp(range[0], range[1], seed), lerp(range[2], range[3], seed), life);
}

// The owner's tint and colour channels, once per draw.
struct OwnerLook {
    float red = 1, green = 1, blue = 1;
    float opacity = 1;
    float scaleX = 1, scaleY = 1;
    float angle = 0;
};

OwnerLook lookOf(const MElement* owner, const ParticleDescription& d) {
    // The look starts neutral (white, opaque, unscaled, unturned), and a null owner gets it
    // unchanged.
    OwnerLook look;
    if (!owner)
        return look;
    // Tint bytes 0..255 become factors 0..1, so 128 gives about 0.5; an untinted owner keeps 1 in
    // each channel.
    float tint[3] = {1, 1, 1};
    if (owner->hasFlag(kElementTinted))
        for (int i = 0; i < 3; ++i)
            tint[i] = owner->tint[i] / 255.0f;
    look.red = tint[0] * owner->channels[kChannelRed];
    look.green = tint[1] * owner->channels[kChannelGreen];
    look.blue = tint[2] * owner->channels[kChannelBlue];
    // Option 'I' leaves the owner's opacity out. effectiveAlpha runs on a 1024 scale, so 512
    // halves every particle.
    if (!d.option('I'))
        look.opacity = owner->effectiveAlpha / 1024.0f;
    if (d.option('S')) {
        look.scaleX = owner->absScaleX;
        look.scaleY = owner->absScaleY;
    }
    // The owner's angle is subtracted from each particle's direction when drawing, which turns the
    // whole spray with the owner.
    if (d.option('G'))
        look.angle = owner->absAngle;
    return look;
}

// The image the particles show: the system's, else that of the element
// the instance belongs to.
const MImageAnim* imageOf(const MParticleSystem& system, const MElement* owner, const MElement* source) {
    // The system's image is tried first, then the owner's, then the source's; null means none has
    // a texture, and draw then returns.
    if (system.image.texture)
        return &system.image;
    for (const MElement* element : {owner, source})
        if (element && element->visual && element->visual->image.texture)
            return &element->visual->image;
    return nullptr;
}

// The cell of the image's first frame (the whole image without cells).
FrameRect firstCell(const MImageAnim& image) {
    FrameRect whole = image.frameRect(0);
    // A single frame is used as it is. Otherwise the cell starts at the atlas origin and is one
    // column wide and one row high, so 256 pixels over 4 columns gives 64.
    if (image.frameCount() <= 1)
        return whole;
    const MTexture* texture = image.texture;
    float x = texture->isSubTexture() ? texture->atlasX : 0;
    float y = texture->isSubTexture() ? texture->atlasY : 0;
    return {x, y, x + texture->drawWidth() / image.columns, y + texture->drawHeight() / image.rows};
}

} // namespace

void setParticlesDrawn(bool drawn) { particlesDrawn = drawn; }

void MParticleInstance::draw(float opacity) const {
    KQuadBatch* batch = KQuadBatch::current();
    // Draw adds nothing when there is no batch, no live particle, no system, or drawing is
    // switched off.
    if (!batch || !particles || !system || !particlesDrawn)
        return;
    const MImageAnim* image = imageOf(*system, owner, source);
    // Frame rectangles are texels of the texture's page, so the page's image is what gets bound.
    KTexture* texture = image ? image->texture->page()->image : nullptr;
    if (!texture)
        return;
    // All particles of this instance share one batch state, with the system's blend mode.
    batch->setState(texture, system->blend, K_PRIMITIVE_QUADS);
    const ParticleDescription& d = *system;
    const OwnerLook look = lookOf(owner, d);
    const bool absolute = d.option('B'), square = d.option('A');
    // Absolute particles ('B') already carry their birth position in originX and originY, so the
    // emitter's current place is not added. Relative particles follow the owner every frame.
    const float emitterX = absolute ? 0 : offsetX + ownerCentreX();
    const float emitterY = absolute ? 0 : offsetY + ownerCentreY();
    const FrameRect still = firstCell(*image);
    // Only images with more than one column animate each particle by its age; the others use the
    // first cell.
    const bool animated = image->columns > 1;
    const float red = colorR * look.red, green = colorG * look.green, blue = colorB * look.blue;
    const MParticle* p = particles;
    // Walks exactly count nodes from the oldest particle along the circular list, so no null end
    // is needed.
    for (int32_t n = count; n > 0; --n, p = p->next) {
        // l is the fraction of life lived; for example, age 30 of life 120 gives 0.25.
        const float l = static_cast<float>(p->age) / static_cast<float>(p->life);
        float a = lerpPair(d.alpha, l);
        // With a fadeIn of 0.2, a particle at l 0.1 shows at half alpha. The fade-out at the end
        // works the same way.
        if (l < d.fadeIn)
            a *= l / d.fadeIn;
        if (l > 1 - d.fadeOut)
            a *= (1 - l) / d.fadeOut;
        a *= look.opacity;
        // Written as a negation so that a NaN alpha also skips the quad, as does any quad whose
        // final alpha is 0.001 or less.
        if (!(a * opacity > 0.001f))
            continue;
        const auto t = static_cast<float>(p->age);
        const SinCos heading = tableSinCos(p->direction - look.angle);
        // The particle travels along its heading at a steady speed, and wind adds half of wind
        // times t squared. For example, speed 2 at direction 0 with windX 0.1 at t 10 gives 20 + 5
        // = 25 pixels before scaling.
        const float x = baseX + p->originX + emitterX +
                        look.scaleX * (p->spawnX + p->speed * heading.cos * t + 0.5f * d.windX * t * t);
        const float y = baseY + p->originY + emitterY +
                        look.scaleY * (p->spawnY + p->speed * heading.sin * t + 0.5f * d.windY * t * t);
        const float halfWidth = lerpRange(d.sizeX, p->seedX, l) * 0.5f;
        // Option 'A' makes the height follow the width, so the particles stay square.
        const float halfHeight = square ? halfWidth : lerpRange(d.sizeY, p->seedY, l) * 0.5f;
        const float w = 2 * halfWidth * look.scaleX, h = 2 * halfHeight * look.scaleY;
        // Each quad turns about its own centre by the angle range picked by seedAngle.
        const auto corners = rectangleCorners(x, y, w, h, lerpRange(d.angle, p->seedAngle, l), 0.5f, 0.5f);
        const FrameRect r = animated ? image->frameRect(t) : still;
        const KQuadPoint texels[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        const KQuadPoint positions[4] = {{corners[0].x, corners[0].y},
                                         {corners[1].x, corners[1].y},
                                         {corners[2].x, corners[2].y},
                                         {corners[3].x, corners[3].y}};
        // The system's colour curves over life are multiplied by the instance and owner colour;
        // the alpha also carries the caller's opacity.
        const uint32_t color = packColor(lerpPair(d.red, l) * red, lerpPair(d.green, l) * green,
                                         lerpPair(d.blue, l) * blue, a * opacity);
        batch->addQuad(texels, positions, color);
    }
}

} // namespace glint
